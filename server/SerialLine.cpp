/*
 * Drives a serial port through a non-blocking descriptor, with poll supplying the waits, so that
 * reads and writes have a bounded duration. Open takes the port and its lock, ApplySettings then
 * sets the line, and Read and Write follow. A descriptor of -1 means closed: Read and Write then
 * return 0 and Purge does nothing.
 */
#include "server/SerialLine.h"

#include "platform/comm/CommControl.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace server {

namespace {

std::string openFailure(int error)
{
    switch (error) {
    case ENOENT: return "нет такого устройства";
    case EACCES:
    case EPERM: return "нет прав на это устройство";
    case EWOULDBLOCK: return "порт занят другой программой";
    case ENOTTY:
    case EINVAL: return "это не последовательный порт";
    default: return std::string("ошибка системы (") + std::strerror(error) + ")";
    }
}

} // namespace

std::string SerialDevicePath(const std::string& port)
{
    int number = 0;
    // "com7" becomes port 7; "COM0", "COM" and "COM1x" fail a check and are returned unchanged as
    // paths.
    if (port.size() > 3 && strncasecmp(port.c_str(), "COM", 3) == 0) {
        const char* last = port.data() + port.size();
        const auto [end, error] = std::from_chars(port.data() + 3, last, number);
        if (error == std::errc() && end == last && number >= 1)
            return platform::comPortPath(number);
    }
    return port;
}

bool SerialLine::Open(const std::string& devicePath)
{
    Close();
    m_failure.clear();
    // O_NOCTTY keeps the port from becoming the controlling terminal; O_NONBLOCK keeps the open
    // from waiting for a carrier, and later reads and writes from blocking.
    m_fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) {
        m_failure = openFailure(errno);
        return false;
    }
    // The attributes are read only to prove that this is a terminal. The failure text is made
    // before Close, which could change errno.
    termios current{};
    // Not shared: the same lock as PlcLink's serial control takes.
    if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0 || tcgetattr(m_fd, &current) != 0) {
        m_failure = openFailure(errno);
        Close();
        return false;
    }
    return true;
}

bool SerialLine::ApplySettings()
{
    termios tio{};
    if (m_fd < 0 || tcgetattr(m_fd, &tio) != 0) {
        m_failure = openFailure(m_fd < 0 ? EBADF : errno);
        return false;
    }
    // cfmakeraw clears IXON, so the port's own software flow bits are saved first and put back
    // after it.
    const tcflag_t softwareFlow = tio.c_iflag & (IXON | IXOFF | IXANY);
    cfmakeraw(&tio);
    tio.c_iflag |= softwareFlow;
    tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CREAD | CLOCAL;
    // With both at zero a read returns at once with what has arrived, and the waiting is left to
    // poll.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    static_assert(kBitsPerSecond == 9600);
    cfsetispeed(&tio, B9600);
    cfsetospeed(&tio, B9600);
    if (tcsetattr(m_fd, TCSANOW, &tio) != 0) {
        m_failure = std::string("порт не принял настройки линии (") + std::strerror(errno) + ")";
        return false;
    }
    // A pseudo-terminal has no modem lines to lower; that is no fault of the port.
    int lines = TIOCM_DTR | TIOCM_RTS;
    (void)ioctl(m_fd, TIOCMBIC, &lines);
    return true;
}

void SerialLine::Purge()
{
    if (m_fd >= 0)
        tcflush(m_fd, TCIOFLUSH);
}

std::size_t SerialLine::Write(std::span<const std::uint8_t> bytes)
{
    std::size_t written = 0;
    while (m_fd >= 0 && written < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.data() + written, bytes.size() - written);
        if (n > 0) {
            written += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            break;
        // Reached when the line took nothing for now; the stall limit starts afresh after each
        // piece accepted.
        pollfd p{m_fd, POLLOUT, 0};
        if (::poll(&p, 1, kWriteStallMs) <= 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL)))
            break;
    }
    return written;
}

std::size_t SerialLine::Read(std::span<std::uint8_t> buffer, std::size_t expected, std::uint32_t quietMs)
{
    std::size_t got = 0;
    const std::uint32_t started = m_clock.nowMs();
    while (m_fd >= 0 && got < buffer.size()) {
        const ssize_t n = ::read(m_fd, buffer.data() + got, buffer.size() - got);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            break;
        const std::uint32_t spent = platform::elapsedMs(started, m_clock.nowMs());
        if (spent >= m_readTotalMs)
            break;
        // With 8 bytes expected, quietMs 5 and a total of 100, 20 ms after the start: 3 bytes in
        // hand allow a wait of 80 ms, 8 bytes only 5.
        const std::uint32_t wait = got >= expected ? std::min(quietMs, m_readTotalMs - spent) : m_readTotalMs - spent;
        pollfd p{m_fd, POLLIN, 0};
        // An interrupted poll returns -1 and the loop goes round again; the total still holds, as
        // it is measured from the start of the read.
        if (::poll(&p, 1, static_cast<int>(wait)) == 0)
            break;
        // A line whose other side went away reports it at once and for ever: no busy loop on it.
        if ((p.revents & (POLLERR | POLLHUP | POLLNVAL)) && !(p.revents & POLLIN))
            break;
    }
    return got;
}

void SerialLine::Close()
{
    // Closing the descriptor also gives up the lock from Open. Setting -1 makes a repeated call
    // harmless, which Open and the destructor rely on.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

} // namespace server
