// A serial port as the measuring device service drives it: opened for itself alone, its line set,
// reads bounded by a total time-out.
#pragma once

#include "platform/tick/Tick.h"

#include <cstdint>
#include <span>
#include <string>

namespace server {

// The device of a PORT text: COM<n> (any case) as PlcLink's serial control maps port n, anything
// else taken as a device path.
std::string SerialDevicePath(const std::string& port);

class SerialLine {
public:
    explicit SerialLine(const platform::Clock& clock) : m_clock(clock) {}
    ~SerialLine() { Close(); }
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;

    // Fails for a missing device, one that another user holds, or one that is not a serial line.
    bool Open(const std::string& devicePath);
    // Why the last Open or ApplySettings failed, in the user's words.
    const std::string& Failure() const { return m_failure; }
    bool IsOpen() const { return m_fd >= 0; }
    // kBitsPerSecond (9600), 8 data bits, no parity, 1 stop bit, raw, no flow control by modem lines, DTR
    // and RTS off; the XON/XOFF settings stay as the port had them. False when the line refuses.
    bool ApplySettings();
    // A read ends this long after it began.
    void SetReadTimeout(std::uint32_t totalMs) { m_readTotalMs = totalMs; }
    // Drops what waits in either direction.
    void Purge();
    // The number of bytes written; the write waits until the line has taken them, but a line
    // that takes nothing for kWriteStallMs counts as failed, so that a stop is never held up.
    std::size_t Write(std::span<const std::uint8_t> bytes);
    // Reads until buffer is full or the total read time-out has passed; once expected bytes have
    // come, a further one is waited for only quietMs. Returns the bytes read.
    std::size_t Read(std::span<std::uint8_t> buffer, std::size_t expected, std::uint32_t quietMs);
    void Close();

    static constexpr int kWriteStallMs = 1000;
    static constexpr std::uint32_t kBitsPerSecond = 9600;
    // The time n characters take on the line, ten bits each, rounded up to whole milliseconds.
    static constexpr std::uint32_t CharacterTimesMs(std::uint32_t n)
    {
        return (n * 10 * 1000 + kBitsPerSecond - 1) / kBitsPerSecond;
    }

private:
    const platform::Clock& m_clock;
    int m_fd = -1;
    std::uint32_t m_readTotalMs = 0;
    std::string m_failure;
};

} // namespace server
