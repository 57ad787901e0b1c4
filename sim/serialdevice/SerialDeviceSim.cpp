/*
 * Plays the measuring device on a pseudo-terminal. serve() waits for bytes and answers each
 * request byte with a reply from buildReply, provided the line is set as the device needs it;
 * other bytes are only counted. It blocks its thread until stopFd becomes readable, and replies
 * are written on that same thread, so a stop waits for a reply in progress.
 */
#include "sim/serialdevice/SerialDeviceSim.h"

#include "sim/serialdevice/DeviceReply.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace sim::serialdevice {

namespace {
constexpr std::uint16_t kCountingParameter = 100;
// Ten bits per byte (start, eight data, stop) at 9600 baud: 1041 microseconds, about 66 ms for 63
// bytes.
constexpr auto kByteTime = std::chrono::microseconds(10'000'000 / 9600);
} // namespace

// m_pty reads m_options, so that member must be declared first.
SerialDeviceSim::SerialDeviceSim(DeviceOptions options) : m_options(std::move(options)), m_pty(m_options.linkPath) {}

// The master side reads the settings the other side gave the line.
bool SerialDeviceSim::lineMatches() const
{
    termios tio{};
    if (tcgetattr(m_pty.master(), &tio) != 0)
        return false;
    return cfgetospeed(&tio) == B9600 && (tio.c_cflag & CSIZE) == CS8 && !(tio.c_cflag & (PARENB | CSTOPB));
}

void SerialDeviceSim::serve(int stopFd)
{
    for (;;) {
        // revents start at zero, so an interrupted poll simply goes round again.
        pollfd fds[2] = {{stopFd, POLLIN, 0}, {m_pty.master(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            return;
        if (fds[0].revents & POLLIN)
            return;
        if (!(fds[1].revents & POLLIN))
            continue;
        std::uint8_t chunk[256];
        const ssize_t n = ::read(m_pty.master(), chunk, sizeof chunk);
        if (n <= 0)
            continue;
        const bool matches = lineMatches();
        for (ssize_t i = 0; i < n; ++i) {
            if (matches && chunk[i] == kRequestByte)
                answer();
            else
                ++m_ignored;
        }
    }
}

void SerialDeviceSim::answer()
{
    std::map<std::uint16_t, std::int64_t> numbers = m_options.fixed;
    // Does not replace a fixed number for this parameter; otherwise the first reply carries 1.
    numbers.try_emplace(kCountingParameter, static_cast<std::int64_t>(m_replies.load() + 1));
    std::vector<std::uint8_t> reply = buildReply(numbers);
    // Cuts the reply short or pads it with zeros.
    reply.resize(m_options.replyBytes, 0);
    writePaced(reply.data(), reply.size());
    ++m_replies;
}

void SerialDeviceSim::writePaced(const std::uint8_t* bytes, std::size_t count)
{
    const auto started = std::chrono::steady_clock::now();
    for (std::size_t done = 0; done < count;) {
        // Deadlines count from the start, so late wake-ups do not add up.
        if (m_options.paced)
            std::this_thread::sleep_until(started + kByteTime * static_cast<long>(done + 1));
        const std::size_t piece = m_options.paced ? 1 : count - done;
        const ssize_t n = ::write(m_pty.master(), bytes + done, piece);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return;
        // Nobody drains the line: what does not fit is lost, as on a wire.
        pollfd out{m_pty.master(), POLLOUT, 0};
        if (::poll(&out, 1, 100) <= 0)
            return;
    }
}

} // namespace sim::serialdevice
