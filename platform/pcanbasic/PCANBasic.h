// The PCANBasic library's entry points as QelServer calls them, and the values it relies on. The
// library is loaded by name at run time; the stand-in built here exports the same names.
#pragma once

#include <cstdint>

using TPCANHandle = std::uint8_t;
using TPCANStatus = std::uint32_t;
using TPCANParameter = std::uint8_t;
using TPCANBaudrate = std::uint16_t;
using TPCANType = std::uint8_t;
using TPCANMode = std::uint8_t;
using TPCANMessageType = std::uint8_t;

// The library's message record: identifier, type, length, data.
struct TPCANMsg {
    std::uint32_t ID;
    TPCANMessageType MSGTYPE;
    std::uint8_t LEN;
    std::uint8_t DATA[8];
};

struct TPCANTimestamp {
    std::uint32_t millis;
    std::uint16_t millis_overflow;
    std::uint16_t micros;
};

inline constexpr TPCANHandle PCAN_USBBUS1 = 0x51; // 81: the first USB channel

inline constexpr TPCANStatus PCAN_ERROR_OK = 0x00000;
inline constexpr TPCANStatus PCAN_ERROR_XMTFULL = 0x00001;    // the bus takes no message now
inline constexpr TPCANStatus PCAN_ERROR_BUSOFF = 0x00010;     // the bus is off or gone
inline constexpr TPCANStatus PCAN_ERROR_QRCVEMPTY = 0x00020;  // the receive queue is empty
inline constexpr TPCANStatus PCAN_ERROR_HWNOTFOUND = 0x00200; // no bus behind the channel
inline constexpr TPCANStatus PCAN_ERROR_INUSE = 0x00400;      // the channel is initialised already
inline constexpr TPCANStatus PCAN_ERROR_ILLPARAMTYPE = 0x04000;
inline constexpr TPCANStatus PCAN_ERROR_ILLPARAMVAL = 0x08000;
inline constexpr TPCANStatus PCAN_ERROR_UNKNOWN = 0x10000;    // also: the library is not loaded
inline constexpr TPCANStatus PCAN_ERROR_INITIALIZE = 0x40000; // the channel is not initialised

inline constexpr TPCANBaudrate PCAN_BAUD_250K = 0x011C;
inline constexpr TPCANMode PCAN_MODE_STANDARD = 0;

inline constexpr TPCANMessageType PCAN_MESSAGE_STANDARD = 0x00;
inline constexpr TPCANMessageType PCAN_MESSAGE_RTR = 0x01;
inline constexpr TPCANMessageType PCAN_MESSAGE_EXTENDED = 0x02;

inline constexpr TPCANParameter PCAN_RECEIVE_EVENT = 3;  // a descriptor readable while messages wait
inline constexpr TPCANParameter PCAN_MESSAGE_FILTER = 4; // PCAN_FILTER_CLOSE or PCAN_FILTER_OPEN
inline constexpr TPCANParameter PCAN_BUSOFF_AUTORESET = 7;
inline constexpr TPCANParameter PCAN_CHANNEL_CONDITION = 13;

inline constexpr std::uint32_t PCAN_FILTER_CLOSE = 0;
inline constexpr std::uint32_t PCAN_FILTER_OPEN = 1;
inline constexpr std::uint32_t PCAN_CHANNEL_UNAVAILABLE = 0;
inline constexpr std::uint32_t PCAN_CHANNEL_AVAILABLE = 1;
inline constexpr std::uint32_t PCAN_CHANNEL_OCCUPIED = 2; // initialised by this program

extern "C" {
TPCANStatus CAN_Initialize(TPCANHandle channel, TPCANBaudrate btr0btr1, TPCANType hwType, std::uint32_t ioPort,
                           std::uint16_t interrupt);
TPCANStatus CAN_Uninitialize(TPCANHandle channel);
TPCANStatus CAN_Reset(TPCANHandle channel);
TPCANStatus CAN_GetStatus(TPCANHandle channel);
// timestamp may be null.
TPCANStatus CAN_Read(TPCANHandle channel, TPCANMsg* message, TPCANTimestamp* timestamp);
TPCANStatus CAN_Write(TPCANHandle channel, TPCANMsg* message);
TPCANStatus CAN_FilterMessages(TPCANHandle channel, std::uint32_t fromId, std::uint32_t toId, TPCANMode mode);
TPCANStatus CAN_GetValue(TPCANHandle channel, TPCANParameter parameter, void* buffer, std::uint32_t bufferLength);
TPCANStatus CAN_SetValue(TPCANHandle channel, TPCANParameter parameter, void* buffer, std::uint32_t bufferLength);
// buffer holds at least 256 characters.
TPCANStatus CAN_GetErrorText(TPCANStatus error, std::uint16_t language, char* buffer);
}
