#include "sim/controller/serial/PtyLink.h"

#include "sim/controller/serial/LineSpeed.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace sim::controller {

using namespace std::chrono;

namespace {
// How late the simulator's thread may take up input and still answer from the input's end.
constexpr auto kAnswerLatency = milliseconds(1);
} // namespace

PtyLink::PtyLink()
{
    if (pipe2(m_wake, O_NONBLOCK | O_CLOEXEC) != 0)
        throw std::runtime_error("no pipe available");
    m_rate = [] { return 57600u; };
}

PtyLink::~PtyLink()
{
    for (const int fd : {m_wake[0], m_wake[1]})
        if (fd >= 0)
            ::close(fd);
}

void PtyLink::setSplit(std::size_t chunkBytes, std::uint32_t pauseMs)
{
    m_splitChunk = chunkBytes;
    m_splitPauseMs = pauseMs;
}

void PtyLink::interrupt()
{
    m_interrupted = true;
    const char wake = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &wake, 1);
}

std::uint32_t PtyLink::terminalSpeed() const { return sim::controller::terminalSpeed(m_pty.master()); }

nanoseconds PtyLink::byteTime() const
{
    const std::uint32_t rate = std::max<std::uint32_t>(m_rate(), 1);
    return nanoseconds(10'000'000'000LL / rate);
}

void PtyLink::pullInput()
{
    std::uint8_t chunk[4096];
    for (;;) {
        // Held before the bytes leave the line, so another thread sees them on the line or held, never gone.
        m_held = true;
        const ssize_t n = ::read(m_pty.master(), chunk, sizeof chunk);
        if (n <= 0) {
            m_held = !m_input.empty();
            return;
        }
        const std::uint32_t speed = terminalSpeed();
        if (m_observer)
            m_observer(speed, static_cast<std::size_t>(n));
        if (speed != m_rate()) {
            m_garbled += static_cast<std::uint64_t>(n);
            continue;
        }
        const nanoseconds each = byteTime();
        for (ssize_t i = 0; i < n; ++i) {
            m_inputFree = std::max(m_inputFree, steady_clock::now()) + each;
            m_input.push_back({chunk[i], m_inputFree});
        }
    }
}

bool PtyLink::waitUntil(TimePoint until, bool orInput)
{
    for (;;) {
        if (m_interrupted)
            return false;
        const auto now = steady_clock::now();
        if (now >= until)
            return true;
        const auto left = duration_cast<nanoseconds>(until - now);
        const timespec timeout{static_cast<time_t>(left.count() / 1'000'000'000),
                               static_cast<long>(left.count() % 1'000'000'000)};
        pollfd fds[2] = {{m_wake[0], POLLIN, 0}, {m_pty.master(), POLLIN, 0}};
        const int ready = ::ppoll(fds, orInput ? 2 : 1, &timeout, nullptr);
        if (ready > 0 && orInput && (fds[1].revents & POLLIN))
            return true;
        if (ready > 0 && (fds[0].revents & POLLIN))
            return false;
    }
}

Bytes PtyLink::read(TimePoint deadline)
{
    for (;;) {
        pullInput();
        Bytes out;
        const auto now = steady_clock::now();
        while (!m_input.empty() && m_input.front().at <= now) {
            out.push_back(m_input.front().byte);
            m_input.pop_front();
        }
        // Bytes handed on stay held until the reader asks again: it is busy with them until then.
        m_held = !out.empty() || !m_input.empty();
        if (!out.empty() || now >= deadline || m_interrupted)
            return out;
        const TimePoint until = m_input.empty() ? deadline : std::min(deadline, m_input.front().at);
        if (!waitUntil(until, m_input.empty()))
            return out;
    }
}

bool PtyLink::inputPending() const
{
    // A poll, unlike FIONREAD, also sees bytes the PC side has just written that the system has not
    // yet handed to this side.
    pollfd line{m_pty.master(), POLLIN, 0};
    if (::poll(&line, 1, 0) > 0 && (line.revents & POLLIN) != 0)
        return true;
    return m_held.load();
}

void PtyLink::writeNow(const std::uint8_t* bytes, std::size_t count)
{
    const auto giveUp = steady_clock::now() + seconds(1);
    while (count > 0 && !m_interrupted) {
        const ssize_t n = ::write(m_pty.master(), bytes, count);
        if (n > 0) {
            bytes += n;
            count -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return;
        if (steady_clock::now() > giveUp)
            return; // nobody drains the line: the bytes are lost, as on a wire
        pollfd out{m_pty.master(), POLLOUT, 0};
        ::poll(&out, 1, 10);
    }
}

void PtyLink::write(const Bytes& bytes)
{
    const bool garble = !rateMatches();
    const nanoseconds each = byteTime();
    // About a millisecond of wire time per write, so the PC side sees the bytes come in as on a line.
    const std::size_t perMs = std::max<std::size_t>(1, static_cast<std::size_t>(milliseconds(1) / each));
    // An answer goes on the wire when the input it answers was in, not when this thread got round
    // to it; output after a pause of the controller's own starts now.
    const auto now = steady_clock::now();
    const bool answersInput = m_inputFree <= now && now - m_inputFree <= kAnswerLatency;
    TimePoint at = std::max(m_outputFree, answersInput ? m_inputFree : now);
    std::size_t sinceSplit = 0;
    for (std::size_t done = 0; done < bytes.size() && !m_interrupted;) {
        std::size_t count = std::min(perMs, bytes.size() - done);
        if (m_splitChunk > 0)
            count = std::min(count, m_splitChunk - sinceSplit);
        Bytes chunk(bytes.begin() + static_cast<std::ptrdiff_t>(done),
                    bytes.begin() + static_cast<std::ptrdiff_t>(done + count));
        if (garble)
            for (std::uint8_t& b : chunk)
                b = static_cast<std::uint8_t>(0xF0 | (b >> 4)); // never a frame start
        at += each * static_cast<long>(count);
        if (!waitUntil(at, false))
            return;
        writeNow(chunk.data(), chunk.size());
        done += count;
        sinceSplit += count;
        if (m_splitChunk > 0 && sinceSplit == m_splitChunk && done < bytes.size()) {
            sinceSplit = 0;
            at += milliseconds(m_splitPauseMs);
        }
    }
    m_outputFree = at;
}

} // namespace sim::controller
