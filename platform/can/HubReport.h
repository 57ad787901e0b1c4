// What a virtual hub tells of its clients: the frames it dropped for a client that let too much
// wait for it, and the lines of a client that were no frame lines and went no further. Each
// client's counts are told at most once an interval, the first at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform::can {

class HubReport {
public:
    HubReport(std::uint16_t hubPort, std::size_t backlogLimitBytes, std::uint32_t intervalMs = 1000);

    // Clients are known by the port they connect from.
    void dropped(std::uint16_t clientPort) { ++m_clients[clientPort].dropped; }
    void refused(std::uint16_t clientPort) { ++m_clients[clientPort].refused; }

    // The lines to tell now: one for each client whose counts grew since it was last told, unless
    // that was less than an interval ago.
    std::vector<std::string> due(std::uint32_t nowMs);
    // Milliseconds from now until due has lines; none while nothing waits to be told.
    std::optional<std::uint32_t> untilDue(std::uint32_t nowMs) const;
    // Every count not told yet, whenever the last was: the hub ends.
    std::vector<std::string> rest();

private:
    struct Counts {
        std::uint64_t dropped = 0;
        std::uint64_t refused = 0;
        std::uint64_t droppedTold = 0;
        std::uint64_t refusedTold = 0;
        std::optional<std::uint32_t> toldMs;
        bool untold() const { return dropped != droppedTold || refused != refusedTold; }
    };
    std::string tell(std::uint16_t clientPort, Counts& counts);

    std::uint16_t m_hubPort;
    std::size_t m_backlogLimitBytes;
    std::uint32_t m_intervalMs;
    std::map<std::uint16_t, Counts> m_clients;
};

} // namespace platform::can
