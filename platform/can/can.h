// The `can` driver library: CAN networks opened by name, received through an identifier selection.
// A network handle outlives a bus that goes away: calls fail while it is gone and the library
// reopens it by itself, as a SocketCAN socket survives its interface going down and up.
#pragma once

#include <cstdint>

struct CanMessage {
    std::uint32_t Id;
    std::uint8_t Data[8];
};
static_assert(sizeof(CanMessage) == 12);

inline constexpr std::int32_t CAN_OK = 1; // CanReceive: a message was copied
inline constexpr std::int32_t CAN_NO_MESSAGE = 0;
inline constexpr std::int32_t CAN_ERR_HANDLE = -1; // no network has this handle
inline constexpr std::int32_t CAN_ERR_ARGUMENT = -2;
inline constexpr std::int32_t CAN_ERR_NETWORK = -3; // the bus is gone for now
inline constexpr std::int32_t CAN_ERR_VERSION = -4;

inline constexpr std::int32_t CAN_INTERFACE_VERSION_MAJOR = 6;

// netName in the ANSI code page (Windows-1251): the bus layer's interface name. Returns a handle,
// 0 when the network cannot be opened (or versionMajor is not 6).
std::int32_t CanOpenA(const char* netName, std::int32_t versionMajor, std::int32_t versionMinor);

// Copies the oldest received standard-identifier message whose identifier is in selection
// (count, then that many identifiers) into msg and its data length into *dataLength (bytes of
// Data past the length are zero). With nothing queued it waits up to timeoutMs for a message,
// with time-out 0 up to 1 ms, so that a caller polling without pause keeps no core busy; the
// arrival of a message ends the wait at once.
std::int32_t CanReceive(std::int32_t handle, CanMessage* msg, std::uint32_t* dataLength, const std::uint32_t* selection,
                        std::uint32_t timeoutMs);

// Takes up to capacity queued messages at once and copies those in selection, oldest first, into
// msgs and their data lengths into dataLengths. While fewer than capacity messages are queued it
// first waits up to timeoutMs for them; arrivals before that wake nobody. Returns the number
// copied (0: none), or an error when nothing was copied.
std::int32_t CanReceiveMany(std::int32_t handle, CanMessage* msgs, std::uint32_t* dataLengths, std::uint32_t capacity,
                            const std::uint32_t* selection, std::uint32_t timeoutMs);

// Sends msg with dataLength (0..8) bytes; remote non-zero sends a remote request.
std::int32_t CanSend(std::int32_t handle, const CanMessage* msg, std::uint32_t dataLength, std::int32_t remote);

// Messages CanSend took that will never reach the network, since the last call: those still
// waiting to go out when the connection to the bus broke and, with dropWaiting non-zero, those
// waiting now, which are dropped, and CanSend fails from then on (before CanClose, which would
// drop them untold). Negative: an error.
std::int32_t CanLostSends(std::int32_t handle, std::int32_t dropWaiting);

std::int32_t CanClose(std::int32_t handle);
