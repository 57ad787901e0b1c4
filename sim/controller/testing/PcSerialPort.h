// The PC's end of the simulator's line for tests and the bench: opens the slave path raw at a rate,
// writes bytes, reads with bounded waits, and speaks the block protocol as a scripted client.
#pragma once
#include "platform/comm/CustomRate.h"
#include "sim/controller/services/WireBytes.h"

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace sim::controller::testing {

inline speed_t speedConstant(std::uint32_t baud)
{
    switch (baud) {
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B0;
    }
}

class PcSerialPort {
public:
    PcSerialPort(const std::string& path, std::uint32_t baud)
    {
        m_fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (m_fd < 0)
            throw std::runtime_error("cannot open " + path);
        setRate(baud);
    }
    ~PcSerialPort() { ::close(m_fd); }
    PcSerialPort(const PcSerialPort&) = delete;
    PcSerialPort& operator=(const PcSerialPort&) = delete;

    void setRate(std::uint32_t baud)
    {
        termios tio{};
        tcgetattr(m_fd, &tio);
        cfmakeraw(&tio);
        if (speedConstant(baud) != B0) {
            cfsetispeed(&tio, speedConstant(baud));
            cfsetospeed(&tio, speedConstant(baud));
        }
        tcsetattr(m_fd, TCSANOW, &tio);
        if (speedConstant(baud) == B0 && !platform::setCustomRate(m_fd, baud))
            throw std::runtime_error("cannot set the rate");
    }

    // Writes everything, waiting while the line's buffer is full (at most boundMs).
    void write(const Bytes& bytes, int boundMs = 60000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
        for (std::size_t done = 0; done < bytes.size();) {
            const ssize_t n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
                continue;
            }
            if (std::chrono::steady_clock::now() > end)
                throw std::runtime_error("write failed");
            pollfd p{m_fd, POLLOUT, 0};
            ::poll(&p, 1, 10);
        }
    }

    // Up to count bytes, waiting at most boundMs in all.
    Bytes read(std::size_t count, int boundMs = 3000)
    {
        Bytes got;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
        while (got.size() < count && std::chrono::steady_clock::now() < end) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 5) > 0) {
                std::uint8_t b[4096];
                const ssize_t n = ::read(m_fd, b, std::min(sizeof b, count - got.size()));
                if (n > 0)
                    got.insert(got.end(), b, b + n);
            }
        }
        return got;
    }

    // Reads one block frame (header, then its payload length).
    Bytes readFrame(int boundMs = 3000)
    {
        Bytes frame = read(8, boundMs);
        if (frame.size() < 8)
            return frame;
        const Bytes payload = read(le16At(frame, 2), boundMs);
        frame.insert(frame.end(), payload.begin(), payload.end());
        return frame;
    }

    void drain(int forMs = 50) { read(1 << 20, forMs); }

private:
    int m_fd = -1;
};

// Block frame and acknowledge bytes written out by hand, independent of the simulator's builder.
inline Bytes pcFrame(std::uint16_t block, bool last, const Bytes& payload)
{
    Bytes f{0xAA, 0xAA};
    putLe16(f, static_cast<std::uint32_t>(payload.size()));
    putLe16(f, block);
    f.push_back(0);
    f.push_back(last ? 1 : 0);
    f.insert(f.end(), payload.begin(), payload.end());
    unsigned sum = 0;
    for (const std::uint8_t b : f)
        sum += b;
    f[6] = static_cast<std::uint8_t>(sum);
    return f;
}

inline Bytes pcAck(std::uint16_t block)
{
    return {0x55, 0x55, 0x0A, 0x00, static_cast<std::uint8_t>(block), static_cast<std::uint8_t>(block >> 8)};
}

// One request and its response as the PC side does it. Empty when any step fails.
inline Bytes pcExchange(PcSerialPort& pc, const Bytes& request, int boundMs = 5000)
{
    pc.write(pcFrame(1, true, request));
    if (pc.read(6, boundMs) != pcAck(1))
        return {};
    pc.write(pcAck(0));
    Bytes response;
    for (;;) {
        const Bytes frame = pc.readFrame(boundMs);
        if (frame.size() < 8 || frame[0] != 0xAA || frame[1] != 0xAA)
            return {};
        response.insert(response.end(), frame.begin() + 8, frame.end());
        pc.write(pcAck(static_cast<std::uint16_t>(le16At(frame, 4))));
        if (frame[7] != 0)
            break;
    }
    if (pc.read(6, boundMs) != pcAck(0))
        return {};
    return response;
}

} // namespace sim::controller::testing
