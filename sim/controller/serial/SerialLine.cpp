/*
 * Turns the bytes of a pseudo-terminal into protocol units and writes outgoing bytes back.
 * nextUnit() asks the parser first and reads the link only when no unit is ready, until a unit, an
 * interrupt or the deadline ends the wait. The model's counters are brought up to date on each of
 * those exits.
 */
#include "sim/controller/serial/SerialLine.h"

#include "platform/tick/Tick.h"

#include <algorithm>

namespace sim::controller {

using namespace std::chrono;

SerialLine::SerialLine(PtyLink& link, ControllerModel& model) : m_link(link), m_model(model)
{
    m_link.setRateSource([&model] { return model.baud(); });
    m_link.setInputObserver([&model](std::uint32_t rate, std::size_t bytes) { model.noteSerialInput(rate, bytes); });
}

void SerialLine::publishCounters()
{
    const ParserStats stats = m_parser.stats();
    const std::uint64_t garbled = m_link.takeGarbled();
    // The parser's figures replace the model's copy, while the garbled count is added to what is
    // already there.
    m_model.updateCounters([&](WireCounters& c) {
        c.parser = stats;
        c.garbledBytes += garbled;
    });
}

std::optional<WireUnit> SerialLine::nextUnit(TimePoint deadline)
{
    for (;;) {
        std::optional<WireUnit> unit = m_parser.next();
        if (unit || stopping()) {
            publishCounters();
            return unit;
        }
        const auto now = steady_clock::now();
        if (now >= deadline) {
            publishCounters();
            return std::nullopt;
        }
        // Waits at most 100 ms, half the input gap, so that a stalled partial frame can expire
        // long before a distant deadline.
        const Bytes bytes = m_link.read(std::min(deadline, now + milliseconds(kInputGapMs / 2)));
        const std::uint32_t nowMs = platform::systemClock().nowMs();
        m_parser.feed(bytes, nowMs);
        if (bytes.empty())
            m_parser.expire(nowMs, kInputGapMs);
    }
}

void SerialLine::send(const Bytes& bytes)
{
    const Faults faults = m_model.faults();
    m_link.setSplit(faults.splitChunk, faults.splitPauseMs);
    m_link.write(bytes);
    m_model.updateCounters([&](WireCounters& c) { c.serialBytesSent += bytes.size(); });
}

} // namespace sim::controller
