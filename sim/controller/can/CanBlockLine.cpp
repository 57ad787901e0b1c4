/*
 * Carries a byte stream over CAN messages by prefixing a sequence byte: sending cuts the bytes
 * into sevens, receiving strips that byte and feeds the rest to a parser until it yields a unit.
 */
#include "sim/controller/can/CanBlockLine.h"

#include <algorithm>

namespace sim::controller {

std::optional<WireUnit> CanBlockLine::nextUnit(TimePoint deadline)
{
    for (;;) {
        // The parser is asked before the port, so a unit it already holds comes out even when the
        // deadline has passed.
        if (std::optional<WireUnit> unit = m_parser.next())
            return unit;
        const std::optional<Bytes> message = m_port.receive(deadline);
        if (!message)
            return std::nullopt;
        if (message->size() < 2)
            continue;
        if ((*message)[0] == 0)
            m_parser.clear(); // a new frame starts: whatever was left of the last one is lost
        m_parser.feed(std::span(*message).subspan(1), 0);
    }
}

void CanBlockLine::send(const Bytes& bytes)
{
    std::uint8_t sequence = 0;
    for (std::size_t at = 0; at < bytes.size(); at += 7, ++sequence) {
        const std::size_t count = std::min<std::size_t>(7, bytes.size() - at);
        Bytes message(count + 1);
        message[0] = sequence;
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), count, message.begin() + 1);
        m_port.send(message);
    }
}

} // namespace sim::controller
