/*
 * Counts what was dropped and refused for each client port and turns the part not told yet into
 * text lines. Beside each total stands the value last told; tell writes the difference and then
 * makes the two equal, so nothing is told twice. The functions due and untilDue hold to the
 * interval since a client was last told, rest does not. The caller supplies the clock.
 */
#include "platform/can/HubReport.h"

#include "platform/tick/Tick.h"

#include <algorithm>

namespace platform::can {

HubReport::HubReport(std::uint16_t hubPort, std::size_t backlogLimitBytes, std::uint32_t intervalMs)
    : m_hubPort(hubPort), m_backlogLimitBytes(backlogLimitBytes), m_intervalMs(intervalMs)
{
}

std::vector<std::string> HubReport::due(std::uint32_t nowMs)
{
    std::vector<std::string> lines;
    // A client stays known with its totals: there are no more of them than ports.
    for (auto& [port, counts] : m_clients) {
        if (counts.untold() && (!counts.toldMs || elapsed(*counts.toldMs, nowMs, m_intervalMs))) {
            lines.push_back(tell(port, counts));
            counts.toldMs = nowMs;
        }
    }
    return lines;
}

std::optional<std::uint32_t> HubReport::untilDue(std::uint32_t nowMs) const
{
    std::optional<std::uint32_t> soonest;
    for (const auto& [port, counts] : m_clients) {
        if (!counts.untold())
            continue;
        // Told at 5000 with an interval of 1000, a client waits 600 more at 5400. At 6500 the
        // elapsed 1500 is capped to 1000 and the wait is 0; without the cap the unsigned
        // subtraction would wrap to a huge number.
        const std::uint32_t wait =
            counts.toldMs ? m_intervalMs - std::min(m_intervalMs, elapsedMs(*counts.toldMs, nowMs)) : 0;
        // The first waiting client is compared with itself, so the result stays empty only when no
        // client has anything untold.
        soonest = std::min(soonest.value_or(wait), wait);
    }
    return soonest;
}

std::vector<std::string> HubReport::rest()
{
    std::vector<std::string> lines;
    for (auto& [port, counts] : m_clients)
        if (counts.untold())
            lines.push_back(tell(port, counts));
    return lines;
}

std::string HubReport::tell(std::uint16_t clientPort, Counts& counts)
{
    std::string line = "virtual bus hub on port " + std::to_string(m_hubPort) + ", its client from port " +
                       std::to_string(clientPort) + ":";
    // With 5 dropped and 3 of them told, the line says 2 frames and "5 in all". The shift by 20
    // gives whole MiB, rounded down.
    if (counts.dropped != counts.droppedTold)
        line += " " + std::to_string(counts.dropped - counts.droppedTold) + " frames for it dropped, as more than " +
                std::to_string(m_backlogLimitBytes >> 20) + " MiB waited for it (" + std::to_string(counts.dropped) +
                " in all)";
    if (counts.dropped != counts.droppedTold && counts.refused != counts.refusedTold)
        line += ";";
    if (counts.refused != counts.refusedTold)
        line += " " + std::to_string(counts.refused - counts.refusedTold) +
                " lines from it that were no frame lines, forwarded to nobody (" + std::to_string(counts.refused) +
                " in all)";
    // Done last, as the text above needs the old values.
    counts.droppedTold = counts.dropped;
    counts.refusedTold = counts.refused;
    return line;
}

} // namespace platform::can
