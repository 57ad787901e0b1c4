// The controller's end of a pseudo-terminal, played inside the driven clock's event loop: each step
// waits for so many bytes from the PC (and, if given, a pause of the driven clock), then writes its
// reply. A byte budget cuts the replies short. Every written reply is in the PC's serial control
// before the step ends, so the PC's waits on the driven clock see it no later than on a wire.
#pragma once
#include "plclink/testing/FakeMainWindow.h"

#include "platform/comm/CommControl.h"
#include "testsupport/PseudoTerminal.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace plclink::test {

class ScriptedLine {
public:
    using Bytes = std::vector<std::uint8_t>;
    struct Step {
        std::size_t expect = 0; // bytes the PC sends before the reply
        Bytes reply;
        std::uint32_t pauseMs = 0; // of the driven clock, after the expected bytes came
    };

    ScriptedLine(FakeMainWindow& window, const testsupport::PseudoTerminal& line, platform::CommControl& port)
        : m_window(window), m_line(line), m_port(port)
    {
    }

    void play(std::vector<Step> steps, std::size_t budget = std::numeric_limits<std::size_t>::max())
    {
        m_steps = std::move(steps);
        m_next = 0;
        m_mark = 0;
        m_budget = budget;
        m_received.clear();
        schedule();
    }

    // Everything the PC sent so far; waits within the bounded real time for count bytes.
    const Bytes& received(std::size_t count = 0, int boundMs = 200)
    {
        testsupport::waitUntil(
            [&] {
                pull();
                return m_received.size() >= count;
            },
            boundMs);
        return m_received;
    }
    bool finished() const { return m_next >= m_steps.size(); }

    // Drops whatever the PC still sends, between the rounds of one test.
    void drain()
    {
        received(std::numeric_limits<std::size_t>::max(), 30);
        m_received.clear();
    }

private:
    void schedule()
    {
        if (!finished())
            m_window.at(m_window.manualClock.nowMs() + 1, [this] { step(); });
    }

    void step()
    {
        Step& s = m_steps[m_next];
        const std::size_t want = m_mark + s.expect;
        if (m_received.size() < want)
            pull();
        if (m_received.size() >= want) {
            if (s.pauseMs > 0) {
                m_window.at(m_window.manualClock.nowMs() + s.pauseMs, [this] { step(); });
                s.pauseMs = 0;
                return;
            }
            m_mark = want;
            ++m_next;
            reply(s.reply);
        }
        schedule();
    }

    void pull()
    {
        const Bytes more = m_line.readAvailable();
        m_received.insert(m_received.end(), more.begin(), more.end());
    }

    void reply(const Bytes& bytes)
    {
        const std::size_t count = std::min(bytes.size(), m_budget);
        m_budget -= count;
        if (count < bytes.size())
            m_next = m_steps.size(); // cut: nothing more goes out
        if (count == 0)
            return;
        const int before = m_port.InBufferCount();
        m_line.write(Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count)));
        testsupport::waitUntil([&] { return m_port.InBufferCount() >= before + static_cast<int>(count); });
    }

    FakeMainWindow& m_window;
    const testsupport::PseudoTerminal& m_line;
    platform::CommControl& m_port;
    std::vector<Step> m_steps;
    std::size_t m_next = 0;
    std::size_t m_mark = 0;
    std::size_t m_budget = 0;
    Bytes m_received;
};

} // namespace plclink::test
