// The controller's side of the block frames and acknowledges of the serial links and variant-1 CAN:
// building them, and a parser that finds them in a byte stream, resyncing on frame starts.
#pragma once
#include "sim/controller/services/WireBytes.h"
#include "sim/controller/services/WireCounters.h"

#include <cstdint>
#include <optional>
#include <span>

namespace sim::controller {

inline constexpr std::size_t kFrameHeaderSize = 8;
inline constexpr std::size_t kAckSize = 6;
// Longest payload the controller takes (the PC's longest byte array); a longer length field is a
// false start.
inline constexpr std::size_t kMaxFramePayload = 32767;

// Low 8 bits of the sum of the frame's bytes, byte 6 counted as 0.
std::uint8_t frameChecksum(std::span<const std::uint8_t> frame);
Bytes makeFrame(std::uint16_t block, bool last, std::span<const std::uint8_t> payload);
Bytes makeAck(std::uint16_t block); // block 0 is the final acknowledge

struct WireUnit {
    enum class Kind { Frame, Ack };
    Kind kind = Kind::Frame;
    std::uint16_t block = 0;
    bool last = false;
    Bytes payload;
};

class FrameParser {
public:
    void feed(std::span<const std::uint8_t> bytes, std::uint32_t nowMs);
    // The next complete unit, if any. Damaged frames are dropped by sliding one byte on.
    std::optional<WireUnit> next();
    // A partial frame that saw no byte for gapMs is taken for garbage: slide one byte on.
    void expire(std::uint32_t nowMs, std::uint32_t gapMs);
    void clear() { m_buffer.clear(); }
    bool hasPartial() const { return !m_buffer.empty(); }
    const ParserStats& stats() const { return m_stats; }

private:
    void dropFront(std::size_t count);
    Bytes m_buffer;
    std::uint32_t m_lastByteMs = 0;
    ParserStats m_stats;
};

} // namespace sim::controller
