/*
 * Keeps the time at which the bus is next free, chaining booked frames one after another.
 */
#include "sim/controller/can/BusSchedule.h"

#include <algorithm>

namespace sim::controller {

void BusSchedule::idleUntil(TimePoint t) { m_idleUntil = std::max(m_idleUntil, t); }

BusSchedule::TimePoint BusSchedule::book(std::uint32_t bits, std::uint32_t bitrate, TimePoint now)
{
    // Also holds when now lies before m_free: the frame then queues behind the last one.
    const TimePoint asked = now - m_free <= kSlack ? m_free : now;
    const TimePoint start = std::max(asked, m_idleUntil);
    m_free = start + std::chrono::nanoseconds(std::uint64_t(bits) * 1'000'000'000u / bitrate);
    return m_free;
}

} // namespace sim::controller
