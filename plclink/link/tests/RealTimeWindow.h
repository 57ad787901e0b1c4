// A headless main window on the real clock that runs the Qt event loop in processEvents: for the
// tests that talk to real pseudo-terminals and the virtual CAN bus.
#pragma once
#include "plclink/link/MainWindowServices.h"
#include "plclink/link/Waits.h"
#include "platform/comm/CommControl.h"

#include <QCoreApplication>

#include <array>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace plclink::testing {

// Stands in as the main window for as long as the object lives. There is no timer thread: ticks
// come from processEvents, on the thread that calls it, so a test must keep calling it for
// time-outs and cyclic work to advance. Messages and status texts are recorded for the test to
// check, while most display calls do nothing.
class RealTimeWindow final : public MainWindowServices {
public:
    RealTimeWindow() { SetMainWindow(this); }
    // Clears the registration whichever window holds it, so the lifetimes of two windows must not
    // overlap.
    ~RealTimeWindow() override { SetMainWindow(nullptr); }

    const platform::Clock& clock() const override { return platform::systemClock(); }

    // Qt's events are handled before the timers, so a tick sees what they delivered. Each running
    // timer fires at most once a call.
    void processEvents() override
    {
        QCoreApplication::processEvents();
        const std::uint32_t now = platform::systemClock().nowMs();
        for (std::size_t i = 0; i < m_timers.size(); ++i) {
            Timer& t = m_timers[i];
            if (!t.running || !platform::elapsed(t.startMs, now, t.intervalMs))
                continue;
            // Restarted before the handler runs, so a stop or new start made by the handler
            // stands. Counting from now drops missed ticks: a 100 ms timer started at 0 and polled
            // at 250 ticks once and is next due at 350.
            t.startMs = now;
            if (i == 0)
                OnTimer1Tick();
            else if (i == 1)
                OnTimer2Tick();
            else
                OnTimer3Tick();
        }
        // Keeps a loop that polls this method from taking a whole core.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }

    void startTimer(MainTimer timer, std::uint32_t intervalMs) override
    {
        // Replaces the whole entry, so starting a running timer begins its interval anew.
        m_timers[index(timer)] = {true, intervalMs, platform::systemClock().nowMs()};
    }
    void stopTimer(MainTimer timer) override { m_timers[index(timer)].running = false; }
    bool timerRunning(MainTimer timer) const override { return m_timers[index(timer)].running; }

    void setStatusText(const std::string& text) override { statusTexts.push_back(text); }
    void setCommandButtonsEnabled(bool) override {}
    void setCancelEnabled(bool) override {}
    void setCancelCaption(const std::string&) override {}
    float progressMaximum() const override { return 100; }
    void setProgressMaximum(float) override {}
    void setProgressValue(float) override {}
    void setProgressVisible(bool) override {}
    void setCounterText(const std::string&) override {}
    void setCounterVisible(bool) override {}
    void placeInStatusBar(StatusBarControl) override {}
    void setMenuChecked(const std::string&, bool) override {}
    bool menuChecked(const std::string&) const override { return false; }
    void setMenuVisible(const std::string&, bool) override {}
    void setToolTip(const std::string&, const std::string&) override {}

    int messageBox(const std::string& text, int, const std::string&) override
    {
        boxes.push_back(text);
        // Answers at once, whatever buttons were asked for, so no test blocks on a box.
        return 1;
    }
    void setBusyPointer(bool busy) override { busyPointer = busy; }

    platform::CommControl& MSComm1() override { return comm1; }
    platform::CommControl& MSComm2() override { return comm2; }

    // Grows in call order and is not emptied here; a test clears it before counting.
    std::vector<std::string> boxes;
    std::vector<std::string> statusTexts;
    bool busyPointer = false;
    platform::CommControl comm1;
    platform::CommControl comm2;

private:
    struct Timer {
        bool running = false;
        std::uint32_t intervalMs = 0;
        std::uint32_t startMs = 0;
    };
    // The enumerator's value is the slot, unchecked, so it must stay within 0 to 2 and match the
    // order of the tick calls in processEvents.
    static std::size_t index(MainTimer timer) { return static_cast<std::size_t>(timer); }
    std::array<Timer, 3> m_timers{};
};

} // namespace plclink::testing
