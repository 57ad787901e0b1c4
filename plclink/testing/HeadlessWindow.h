// What the headless main windows of the tests and benchmarks share: three timers of the window's own
// kind on top of the do-nothing stub.
#pragma once
#include "plclink/link/feedback/Waits.h"
#include "plclink/testing/WindowStub.h"

#include <array>
#include <cstddef>

namespace plclink::test {

// Timer: the window's record of one timer; it has at least `bool running`.
template <typename Timer>
class HeadlessWindow : public WindowStub {
public:
    void stopTimer(MainTimer timer) override { timerOf(timer).running = false; }
    bool timerRunning(MainTimer timer) const override { return timerOf(timer).running; }

protected:
    Timer& timerOf(MainTimer timer) { return m_timers[static_cast<std::size_t>(timer)]; }
    const Timer& timerOf(MainTimer timer) const { return m_timers[static_cast<std::size_t>(timer)]; }

    // Runs the handler of the timer at position i, as that timer's tick does on the real window.
    void fire(std::size_t i)
    {
        if (i == 0)
            OnTimer1Tick();
        else if (i == 1)
            OnTimer2Tick();
        else
            OnTimer3Tick();
    }

    std::array<Timer, 3> m_timers{};
};

} // namespace plclink::test
