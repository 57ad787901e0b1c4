// The bus's time as the controller's node keeps it: every frame on the bus, sent or received,
// takes its bits' time, and frames follow each other at the bit rate. Driven by given times, so
// that the rules can be checked without a real clock.
#pragma once

#include <chrono>
#include <cstdint>

namespace sim::controller {

class BusSchedule {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // A frame asked for less than this after the bus went free follows at once: what lies between
    // is the node's own wake-up and work (a sleep's overshoot), which a real node does while its
    // last frame is still on the wire. Beyond it the bus stood idle.
    static constexpr std::chrono::microseconds kSlack{1000};

    // The node waited for the bus until then: its next frame cannot start earlier.
    void idleUntil(TimePoint t);
    // Books a frame of bits at bitrate (above 0) asked for at now; the time its last bit is
    // through, when the node may go on.
    TimePoint book(std::uint32_t bits, std::uint32_t bitrate, TimePoint now);

private:
    TimePoint m_free{};      // the end of the last frame booked
    TimePoint m_idleUntil{}; // the end of the node's last wait for the bus
};

} // namespace sim::controller
