// The millisecond tick the logic takes: 32 bits that wrap, like the system's millisecond counter.
#pragma once
#include <cstdint>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::uint32_t nowMs() const = 0;
};

// Milliseconds from since to now, correct across the 2^32 wrap.
inline std::uint32_t elapsedMs(std::uint32_t since, std::uint32_t now) { return now - since; }
inline bool elapsed(std::uint32_t since, std::uint32_t now, std::uint32_t ms) { return elapsedMs(since, now) >= ms; }

// The process-wide clock: milliseconds of the monotonic clock, cut to 32 bits.
const Clock& systemClock();

// The system clock, run ahead by what a test let pass without waiting for it (nothing in a program).
class RunAheadClock final : public Clock {
public:
    std::uint32_t nowMs() const override { return systemClock().nowMs() + m_aheadMs; }
    void runAhead(std::uint32_t ms) { m_aheadMs += ms; }
    std::uint32_t aheadMs() const { return m_aheadMs; }

private:
    std::uint32_t m_aheadMs = 0;
};

// A clock that tests set and advance by hand.
class ManualClock final : public Clock {
public:
    explicit ManualClock(std::uint32_t start = 0) : m_now(start) {}
    std::uint32_t nowMs() const override { return m_now; }
    void set(std::uint32_t ms) { m_now = ms; }
    void advance(std::uint32_t ms) { m_now += ms; }

private:
    std::uint32_t m_now;
};

} // namespace platform
