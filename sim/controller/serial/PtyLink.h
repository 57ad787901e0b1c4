// The controller's serial line: the master side of a pseudo-terminal. The PC side opens the slave
// path. Bytes count only when the PC side's rate equals the controller's; both directions take
// their wire time (10 bits a byte at the controller's rate).
#pragma once
#include "sim/common/PtyEndpoint.h"
#include "sim/controller/services/WireBytes.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

namespace sim::controller {

class PtyLink {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    PtyLink();
    ~PtyLink();
    PtyLink(const PtyLink&) = delete;
    PtyLink& operator=(const PtyLink&) = delete;

    const std::string& slavePath() const { return m_pty.slavePath(); }
    // A symbolic link to the slave path (replaced when it exists); removed again by the destructor.
    bool makeLink(const std::string& linkPath) { return m_pty.makeLink(linkPath); }

    // The rate the controller works at; read before every transfer.
    void setRateSource(std::function<std::uint32_t()> rate) { m_rate = std::move(rate); }
    // Told the PC side's rate and the byte count of every piece of input, matching or not.
    void setInputObserver(std::function<void(std::uint32_t, std::size_t)> observer)
    {
        m_observer = std::move(observer);
    }
    // Output cut into chunks of chunkBytes with a pause after each (0: not cut).
    void setSplit(std::size_t chunkBytes, std::uint32_t pauseMs);

    // Bytes that have fully arrived by now, waiting until the deadline for the first of them.
    // Bytes sent by the PC at another rate are dropped (counted by garbled()).
    Bytes read(TimePoint deadline);
    // Paced write, from the end of the input it answers when that came in a moment ago (the thread's
    // own wake-up is no time on the line); at a rate mismatch the PC side receives garbage instead.
    void write(const Bytes& bytes);
    std::uint64_t takeGarbled() { return m_garbled.exchange(0); }
    // Input on its way in: written by the PC side and not yet dealt with by the reader, which has
    // dealt with what read() handed on once it calls read() again. Any thread.
    bool inputPending() const;

    // Ends every wait at once (the simulator is stopping).
    void interrupt();
    bool interrupted() const { return m_interrupted.load(); }

private:
    bool rateMatches() const { return terminalSpeed() == m_rate(); }
    std::uint32_t terminalSpeed() const;
    std::chrono::nanoseconds byteTime() const;
    void pullInput();
    // Sleeps until the time, or until data arrives on the line when `orInput` (false when interrupted).
    bool waitUntil(TimePoint until, bool orInput);
    void writeNow(const std::uint8_t* bytes, std::size_t count);

    PtyEndpoint m_pty;
    int m_wake[2] = {-1, -1};
    std::function<std::uint32_t()> m_rate;
    std::function<void(std::uint32_t, std::size_t)> m_observer;
    std::size_t m_splitChunk = 0;
    std::uint32_t m_splitPauseMs = 0;
    struct Arrival {
        std::uint8_t byte;
        TimePoint at;
    };
    std::deque<Arrival> m_input;
    // Input taken off the pty that the reader has not finished with: paced in m_input, or handed on
    // by the last read() until the next. For other threads.
    std::atomic<bool> m_held{false};
    TimePoint m_inputFree{};
    TimePoint m_outputFree{};
    std::atomic<std::uint64_t> m_garbled{0};
    std::atomic<bool> m_interrupted{false};
};

} // namespace sim::controller
