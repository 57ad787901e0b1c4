// Stand-in of the USB CAN adapter driver pcan_usb: one channel on the adapters' bus.
#pragma once

#include <cstdint>

namespace pcanusb {

inline constexpr std::uint32_t CAN_ERR_OK = 0x0000;
inline constexpr std::uint32_t CAN_ERR_XMTFULL = 0x0001;   // the bus cannot take the message now
inline constexpr std::uint32_t CAN_ERR_QRCVEMPTY = 0x0020; // nothing received
inline constexpr std::uint32_t CAN_ERR_HWINUSE = 0x0400;   // initialised already
inline constexpr std::uint32_t CAN_ERR_NODRIVER = 0x0800;  // no adapter (no bus)
inline constexpr std::uint32_t CAN_ERR_ILLPARAMVAL = 0x8000;
inline constexpr std::uint32_t CAN_ERR_ILLOPERATION = 0x10000; // not initialised

inline constexpr std::uint8_t MSGTYPE_STANDARD = 0x00;
inline constexpr std::uint8_t MSGTYPE_EXTENDED = 0x02;
inline constexpr std::uint8_t MSGTYPE_STATUS = 0x80;

inline constexpr int CAN_INIT_TYPE_ST = 0; // standard frames only

struct TPCANMsg {
    std::uint32_t ID;
    std::uint8_t MSGTYPE;
    std::uint8_t LEN;
    std::uint8_t DATA[8];
};

// wBTR0BTR1: the bus timing word (BT0 high byte, BT1 low byte).
std::uint32_t CAN_Init(std::uint16_t wBTR0BTR1, int canMsgType);
std::uint32_t CAN_Close();
std::uint32_t CAN_Write(const TPCANMsg* msg);
// The oldest received message, or CAN_ERR_QRCVEMPTY.
std::uint32_t CAN_Read(TPCANMsg* msg);

// A descriptor that is readable while received messages wait (for an event loop to watch, never
// to read or close); -1 while not initialised.
int CAN_ArrivalDescriptor();

// The timing word of the last successful CAN_Init (what the adapter would run at).
std::uint16_t lastTimingWord();

} // namespace pcanusb
