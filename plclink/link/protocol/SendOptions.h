// What one send needs besides its bytes: how long its answer may take, and the size of the whole
// transfer that the block opening it announces.
#pragma once
#include <cstdint>

namespace plclink {

// The ordinary time-outs, or the minute a flash erase or a long write may take the controller.
enum class ReplyWait { Short, Long };
// The long wait of one answer (or of one acknowledge after the first block of a transfer).
inline constexpr std::uint32_t kLongReplyWaitMs = 60000;

struct BlockSendOptions {
    ReplyWait wait = ReplyWait::Short;
    // The bytes of the whole transfer, told by block 1 of a segmented or block SDO download.
    std::uint32_t transferSize = 0;
};

} // namespace plclink
