// Stand-in of the first-generation VCI CAN driver library, over the adapters' bus. Boards are
// numbered handles; each board has transmit and receive queues, and a receive queue takes the
// frames that its acceptance assignments let through once the board is started. Single-threaded:
// every call comes from the GUI thread.
#pragma once

#include <cstdint>

namespace vci {

inline constexpr std::int32_t VCI_OK = 1;
inline constexpr std::int32_t VCI_REFUSED = 0;   // transmit: the queue cannot take the message now
inline constexpr std::int32_t VCI_ERR = -1;      // generic failure
inline constexpr std::int32_t VCI_HWSW_ERR = -2; // the board (its bus) is not there
inline constexpr std::int32_t VCI_PARA_ERR = -3; // a handle or parameter is wrong

inline constexpr std::uint8_t VCI_TX_QUE = 0;
inline constexpr std::uint8_t VCI_RX_QUE = 1;
inline constexpr std::uint8_t VCI_ACCEPT = 1;

inline constexpr std::uint16_t kBoardTypes = 20;

// One message read from a receive queue.
struct VCI_CAN_OBJ {
    std::uint32_t time_stamp; // ms since the board started
    std::uint32_t id;
    std::uint8_t len_rtr; // low 4 bits: data length; bit 4: remote request
    std::uint8_t a_data[8];
    std::uint8_t res;
};

// Resets the library: every board is closed.
void VCI_Init();
// A handle (0 or more) for the board type 0..19, or VCI_HWSW_ERR when its bus cannot be opened.
// The callbacks are not supported and must be null.
std::int32_t VCI_PrepareBoardMsg(std::uint16_t boardType, std::uint16_t base, std::uint8_t irq, const void* msgCallback,
                                 const void* rxCallback, const void* errCallback, const void* user);
std::int32_t VCI_InitCan(std::int32_t board, std::uint8_t canNo, std::uint8_t bt0, std::uint8_t bt1, std::uint8_t mode);
std::int32_t VCI_ConfigQueue(std::int32_t board, std::uint8_t canNo, std::uint8_t queueType, std::uint16_t size,
                             std::uint16_t limit, std::uint16_t time, std::uint16_t tsResolution,
                             std::uint16_t* queueHandle);
// Lets standard frames with (id & mask) == (code & mask) into the receive queue.
std::int32_t VCI_AssignRxQueObj(std::int32_t board, std::uint16_t queue, std::uint8_t mode, std::uint32_t code,
                                std::uint32_t mask);
std::int32_t VCI_StartCan(std::int32_t board, std::uint8_t canNo);
// VCI_OK when the message went on the bus, VCI_REFUSED when the bus cannot take it now.
std::int32_t VCI_TransmitObj(std::int32_t board, std::uint16_t queue, std::uint32_t id, std::uint8_t length,
                             const std::uint8_t* data);
// Messages waiting in the receive queue.
std::int32_t VCI_ReadQueStatus(std::int32_t board, std::uint16_t queue);
// Reads up to count messages into objects; the number read.
std::int32_t VCI_ReadQueObj(std::int32_t board, std::uint16_t queue, std::uint16_t count, VCI_CAN_OBJ* objects);
// A descriptor that is readable while messages the board has not yet collected wait on its bus
// (for an event loop to watch, never to read or close); -1 for an unknown board.
int VCI_ArrivalDescriptor(std::int32_t board);
// Stops the board and empties its queues.
std::int32_t VCI_ResetBoard(std::int32_t board);
// Closes the board; its handle is no longer valid.
std::int32_t VCI_CancelBoard(std::int32_t board);

} // namespace vci
