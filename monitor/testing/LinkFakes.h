// A data model stand-in for the link tests and a request timer driven by a manual clock.
#pragma once

#include "monitor/core/link/LinkCycle.h"
#include "platform/tick/Tick.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace monitor::test {

class RecordingModel final : public LinkModel {
public:
    explicit RecordingModel(const platform::Clock& clock) : m_clock(clock) {}

    void getData(std::vector<std::uint8_t>& block) override
    {
        if (pending.empty())
            return;
        block.insert(block.end(), pending.front().begin(), pending.front().end());
        pending.pop_front();
    }
    void disablePdo() override { disabledAt.push_back(m_clock.nowMs()); }
    void setData(std::span<const std::uint8_t> block) override
    {
        received.insert(received.end(), block.begin(), block.end());
    }

    std::deque<std::vector<std::uint8_t>> pending; // what each later getData writes
    std::vector<std::uint32_t> disabledAt;
    std::vector<std::uint8_t> received;

private:
    const platform::Clock& m_clock;
};

// The request timer: the next tick is one period after the last one, the period as the cycle
// leaves it, like a timer whose interval is set in its own tick.
class DrivenRequestTimer {
public:
    DrivenRequestTimer(platform::ManualClock& clock, LinkCycle& cycle)
        : m_clock(clock), m_cycle(cycle), m_due(clock.nowMs() + cycle.period())
    {
    }

    // Moves the clock to t, running every tick that falls due on the way; afterTick runs after each.
    void advanceTo(std::uint32_t t, const std::function<void()>& afterTick = {})
    {
        while (m_due <= t) {
            m_clock.set(m_due);
            m_cycle.tick();
            m_due = m_clock.nowMs() + m_cycle.period();
            if (afterTick)
                afterTick();
        }
        m_clock.set(t);
    }

private:
    platform::ManualClock& m_clock;
    LinkCycle& m_cycle;
    std::uint32_t m_due;
};

inline std::vector<std::uint8_t> controlRecord() { return std::vector<std::uint8_t>(8, 0xFF); }

} // namespace monitor::test
