/*
 * Builds and reads the bytes of block frames and acknowledges without touching a port, so sending,
 * waiting and judging a failed reply stay with the callers. Words go low byte first: a length of
 * 258 is stored as 02 01.
 */
#include "plclink/link/protocol/BlockFrames.h"

#include <algorithm>

namespace plclink {

ByteArray BuildBlockFrame(std::uint16_t block, ByteView payload, std::uint8_t last)
{
    const auto length = static_cast<std::uint16_t>(payload.size());
    ByteArray frame(kBlockFrameHeader + payload.size());
    frame[0] = 0xAA;
    frame[1] = 0xAA;
    frame[2] = static_cast<std::uint8_t>(length & 0xFF);
    frame[3] = static_cast<std::uint8_t>(length >> 8);
    frame[4] = static_cast<std::uint8_t>(block & 0xFF);
    frame[5] = static_cast<std::uint8_t>(block >> 8);
    frame[7] = last;
    std::copy(payload.begin(), payload.end(), frame.begin() + kBlockFrameHeader);
    std::uint8_t sum = 0;
    // Byte 6 must still be 0 here. A one-byte payload 01 as block 1 with last 1 sums to 158h, so
    // 58h is stored.
    for (const std::uint8_t b : frame)
        sum = static_cast<std::uint8_t>(sum + b);
    frame[6] = sum;
    return frame;
}

ByteArray BuildAcknowledge(std::uint16_t block)
{
    return {0x55, 0x55, 0x0A, 0x00, static_cast<std::uint8_t>(block & 0xFF), static_cast<std::uint8_t>(block >> 8)};
}

bool IsAcknowledgeOf(ByteView reply, std::uint16_t block)
{
    const ByteArray ack = BuildAcknowledge(block);
    // Both ranges are bounded, so a reply that is too short or too long fails too.
    return std::equal(reply.begin(), reply.end(), ack.begin(), ack.end());
}

bool ReadBlockFrame(ByteView reply, std::uint16_t& block, ByteArray& payload, std::uint8_t& last)
{
    if (reply.size() <= kBlockFrameHeader)
        return false;
    const std::size_t length = static_cast<std::size_t>(reply[2] | (reply[3] << 8));
    block = static_cast<std::uint16_t>(reply[4] | (reply[5] << 8));
    last = reply[7];
    // A length word of 100 in a 58-byte reply yields 50 payload bytes.
    const std::size_t count = std::min(length, reply.size() - kBlockFrameHeader);
    payload.assign(reply.begin() + kBlockFrameHeader,
                   reply.begin() + static_cast<std::ptrdiff_t>(kBlockFrameHeader + count));
    return true;
}

} // namespace plclink
