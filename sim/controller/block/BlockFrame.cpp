/*
 * Builds block frames and acknowledges, and finds them again in a byte stream that may hold noise.
 * Bytes gather in one buffer through feed, and next takes units from its front, so a caller
 * repeats next until it returns nothing. When a candidate proves false, only its first byte goes,
 * because a real start may lie inside it. A candidate that merely stays incomplete blocks the
 * buffer until more bytes come or expire slides past it.
 */
#include "sim/controller/block/BlockFrame.h"

#include "platform/tick/Tick.h"

namespace sim::controller {

// Skipping byte 6 lets the same sum serve for building and checking. For AA AA 01 00 01 00 xx 01
// 10 the sum is 0x167, so the checksum is 0x67.
std::uint8_t frameChecksum(std::span<const std::uint8_t> frame)
{
    unsigned sum = 0;
    for (std::size_t i = 0; i < frame.size(); ++i)
        if (i != 6)
            sum += frame[i];
    return static_cast<std::uint8_t>(sum);
}

Bytes makeFrame(std::uint16_t block, bool last, std::span<const std::uint8_t> payload)
{
    Bytes frame{0xAA, 0xAA};
    putLe16(frame, static_cast<std::uint32_t>(payload.size()));
    putLe16(frame, block);
    frame.push_back(0);
    frame.push_back(last ? 1 : 0);
    frame.insert(frame.end(), payload.begin(), payload.end());
    // Comes last because the sum covers the payload and the last-block flag too.
    frame[6] = frameChecksum(frame);
    return frame;
}

Bytes makeAck(std::uint16_t block)
{
    Bytes ack{0x55, 0x55, 0x0A, 0x00};
    putLe16(ack, block);
    return ack;
}

void FrameParser::feed(std::span<const std::uint8_t> bytes, std::uint32_t nowMs)
{
    // An empty read must not renew the time of the last byte, or expire would never see the gap.
    if (bytes.empty())
        return;
    m_buffer.insert(m_buffer.end(), bytes.begin(), bytes.end());
    m_lastByteMs = nowMs;
}

void FrameParser::dropFront(std::size_t count)
{
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(count));
}

std::optional<WireUnit> FrameParser::next()
{
    for (;;) {
        // Skip to the first possible start: AA AA or 55 55 (a lone last AA or 55 may become one).
        std::size_t start = 0;
        while (start < m_buffer.size()) {
            const std::uint8_t b = m_buffer[start];
            if ((b == 0xAA || b == 0x55) && (start + 1 == m_buffer.size() || m_buffer[start + 1] == b))
                break;
            ++start;
        }
        if (start > 0) {
            m_stats.discardedBytes += start;
            dropFront(start);
        }
        if (m_buffer.size() < 2)
            return std::nullopt;

        if (m_buffer[0] == 0x55) {
            if (m_buffer.size() < kAckSize)
                return std::nullopt;
            if (m_buffer[2] != 0x0A || m_buffer[3] != 0x00) {
                ++m_stats.discardedBytes;
                dropFront(1);
                continue;
            }
            WireUnit ack{WireUnit::Kind::Ack, static_cast<std::uint16_t>(le16At(m_buffer, 4)), false, {}};
            dropFront(kAckSize);
            return ack;
        }

        if (m_buffer.size() < kFrameHeaderSize)
            return std::nullopt;
        const std::size_t length = le16At(m_buffer, 2);
        // Without this bound a false start could claim up to 65535 bytes and hold back real frames
        // behind it.
        if (length > kMaxFramePayload) {
            ++m_stats.lengthErrors;
            ++m_stats.discardedBytes;
            dropFront(1);
            continue;
        }
        if (m_buffer.size() < kFrameHeaderSize + length)
            return std::nullopt;
        const std::span<const std::uint8_t> frame(m_buffer.data(), kFrameHeaderSize + length);
        if (frameChecksum(frame) != frame[6]) {
            ++m_stats.checksumErrors;
            ++m_stats.discardedBytes;
            dropFront(1);
            continue;
        }
        WireUnit unit{WireUnit::Kind::Frame, static_cast<std::uint16_t>(le16At(frame, 4)), frame[7] != 0,
                      Bytes(frame.begin() + kFrameHeaderSize, frame.end())};
        dropFront(frame.size());
        return unit;
    }
}

void FrameParser::expire(std::uint32_t nowMs, std::uint32_t gapMs)
{
    if (m_buffer.empty() || !platform::elapsed(m_lastByteMs, nowMs, gapMs))
        return;
    ++m_stats.staleResyncs;
    ++m_stats.discardedBytes;
    dropFront(1);
    // Restarts the gap, so each further byte is given up only after another full pause.
    m_lastByteMs = nowMs;
}

} // namespace sim::controller
