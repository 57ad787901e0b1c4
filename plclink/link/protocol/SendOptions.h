// What one send needs besides its bytes: how long its answer may take, and the size of the whole
// transfer that the block opening it announces.
#pragma once
#include <cstdint>

namespace plclink {

// The ordinary time-outs, or the minute a flash erase or a long write may take the controller.
enum class ReplyWait { Short, Long };
// The long wait of one answer (or of one acknowledge after the first block of a transfer).
inline constexpr std::uint32_t kLongReplyWaitMs = 60000;
// The link's acknowledge of a block of variants 2 and 3 in the ordinary time.
inline constexpr std::uint32_t kAcknowledgeWaitMs = 1500;

// The acknowledge is the link's, not the service's: the first block of a transfer has it within the
// ordinary time however long the service takes; only a controller that took that block may take a
// long operation's minute over the next ones (it erases while they come). The block frames' acknowledge
// on a serial line, the SDO answers on CAN.
constexpr std::uint32_t AcknowledgeWaitMs(std::uint16_t block, ReplyWait wait)
{
    return wait == ReplyWait::Long && block > 1 ? kLongReplyWaitMs : kAcknowledgeWaitMs;
}

struct BlockSendOptions {
    ReplyWait wait = ReplyWait::Short;
    // The bytes of the whole transfer, told by block 1 of a segmented or block SDO download.
    std::uint32_t transferSize = 0;
};

} // namespace plclink
