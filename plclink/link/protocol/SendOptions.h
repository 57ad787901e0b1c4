// What one send needs besides its bytes, and how its answers are waited for: how long they may take,
// the size of the whole transfer that the block opening it announces, and what the peer of this one
// request is (a scan's node that may not be there, a bootloader, a controller starting its program).
#pragma once
#include "plclink/link/base/LinkState.h"

#include <cstdint>

namespace plclink {

// The ordinary time-outs, or the minute a flash erase or a long write may take the controller.
enum class ReplyWait { Short, Long };
// The long wait of one answer (or of one acknowledge after the first block of a transfer).
inline constexpr std::uint32_t kLongReplyWaitMs = 60000;
// A scan's wait for each CAN reply: a node that is there answers within it, and one that is not
// would hold the scan up for the full time-out.
inline constexpr std::uint32_t kScanReplyWaitMs = 500;

struct SendOptions {
    ReplyWait wait = ReplyWait::Short;
    // The bytes of the whole transfer, told by block 1 of a segmented or block SDO download.
    std::uint32_t transferSize = 0;
    // The login asks nodes or a protocol the controller may not answer in: on CAN every reply waits
    // kScanReplyWaitMs.
    bool scan = false;
    // The bootloader that takes a run-time system answers: its long answers on a serial line come
    // within 30 s, and without keep-alive acknowledges.
    bool fromBootloader = false;
    // Variant 1 on CAN: a controller starting its program takes the final acknowledge of the request
    // only after a pause.
    bool pauseBeforeFinalAcknowledge = false;
};

// The wait of one reply on the interface: a scan's on CAN, else the ordinary one.
inline std::uint32_t ReplyWaitMs(LinkInterface interface, const SendOptions& options, std::uint32_t ordinaryMs)
{
    return options.scan && interface == ifCan ? kScanReplyWaitMs : ordinaryMs;
}

} // namespace plclink
