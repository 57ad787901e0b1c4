// The measuring device on the master side of a pseudo-terminal: every request byte that comes at
// 9600 bit/s, 8N1, is answered with one reply, at the line's pace.
#pragma once
#include "sim/common/PtyEndpoint.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <string>

namespace sim::serialdevice {

struct DeviceOptions {
    std::string linkPath;                        // a symbolic link to the slave path, when set
    std::map<std::uint16_t, std::int64_t> fixed; // numbers sent every time; parameter 100 otherwise counts the replies
    std::size_t replyBytes = 63;                 // another length plays a faulty device
    bool paced = true;                           // 10 bits a byte at 9600 bit/s
};

class SerialDeviceSim {
public:
    // Throws when no pseudo-terminal (or the link) can be made.
    explicit SerialDeviceSim(DeviceOptions options);

    const std::string& slavePath() const { return m_pty.slavePath(); }

    // Serves until stopFd becomes readable.
    void serve(int stopFd);

    std::uint64_t replies() const { return m_replies.load(); }
    // Bytes that were not a request, or came while the line was not set as the device's.
    std::uint64_t ignoredBytes() const { return m_ignored.load(); }

private:
    bool lineMatches() const;
    void answer();
    void writePaced(const std::uint8_t* bytes, std::size_t count);

    DeviceOptions m_options;
    PtyEndpoint m_pty;
    std::atomic<std::uint64_t> m_replies{0};
    std::atomic<std::uint64_t> m_ignored{0};
};

} // namespace sim::serialdevice
