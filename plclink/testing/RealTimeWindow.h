// A headless main window on the real clock that runs the Qt event loop in processEvents: for the
// tests that talk to real pseudo-terminals and the virtual CAN bus, and for the benchmarks. While the
// peer keeps silent on purpose, its clock runs ahead, so a time-out that nothing can end early
// elapses in the test instead of on the wall.
#pragma once
#include "plclink/testing/HeadlessWindow.h"

#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/can/CanLink.h"
#include "plclink/link/context/SerialPorts.h"
#include "plclink/testing/SilenceRunAhead.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <functional>
#include <poll.h>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace plclink::test {

struct RealTimeTimer {
    bool running = false;
    std::uint32_t intervalMs = 0;
    std::uint32_t startMs = 0;
};

class RealTimeWindow : public HeadlessWindow<RealTimeTimer> {
public:
    // Spares the processor after each pass of processEvents while a timer runs; a benchmark that
    // polls as fast as the link's own loops sets it to zero.
    std::chrono::microseconds pause{200};

    const platform::Clock& clock() const override { return m_runAhead.clock(); }

    void processEvents() override
    {
        QCoreApplication::processEvents();
        m_runAhead.pass([this] { return portsIdle(); });
        const std::uint32_t now = clock().nowMs();
        for (std::size_t i = 0; i < m_timers.size(); ++i) {
            RealTimeTimer& t = m_timers[i];
            if (!t.running || !platform::elapsed(t.startMs, now, t.intervalMs))
                continue;
            t.startMs = now;
            fire(i);
        }
        // Only a pass inside a wait or time-out polls; work that processes events as it goes (a
        // file read line by line) runs at full speed.
        if (pause.count() > 0 && anyTimerRunning())
            std::this_thread::sleep_for(pause);
    }

    void startTimer(MainTimer timer, std::uint32_t intervalMs) override
    {
        if (timer == MainTimer::Timer1)
            timer1Intervals.push_back(intervalMs);
        timerOf(timer) = {true, intervalMs, clock().nowMs()};
    }

    void setStatusText(const std::string& text) override
    {
        statusTexts.push_back(text);
        if (onStatusText)
            onStatusText(text);
    }

    int messageBox(const std::string& text, int, const std::string& title) override
    {
        boxes.push_back(text);
        boxTitles.push_back(title);
        return boxAnswer;
    }
    void setMenuChecked(const std::string& entry, bool checked) override
    {
        WindowStub::setMenuChecked(entry, checked);
        if (checked)
            checkedMenus.insert(entry);
        else
            checkedMenus.erase(entry);
    }
    bool menuChecked(const std::string& entry) const override
    {
        WindowStub::menuChecked(entry);
        return checkedMenus.count(entry) > 0;
    }
    void setBusyPointer(bool busy) override { busyPointer = busy; }
    void tellWithoutDisplay(const std::string& text) override { told.push_back(text); }

    std::vector<std::string> boxes;
    std::vector<std::string> boxTitles;
    // Every wait and time-out started on Timer1, in order.
    std::vector<std::uint32_t> timer1Intervals;
    int boxAnswer = 1; // the button every message box gives
    std::set<std::string> checkedMenus;
    std::vector<std::string> statusTexts;
    std::vector<std::string> told; // what a run without a display writes to standard error
    // Sees each status text as it is shown.
    std::function<void(const std::string&)> onStatusText;
    bool busyPointer = false;
    // Runs the clock ahead while the peer says nothing can reach the PC side until it sends again.
    void runAheadWhile(std::function<bool()> peerKeepsSilent) { m_runAhead.watch(std::move(peerKeepsSilent)); }

private:
    bool anyTimerRunning() const
    {
        return std::ranges::any_of(m_timers, [](const RealTimeTimer& t) { return t.running; });
    }
    bool portsIdle()
    {
        if (SerialPorts* ports = ProgramSerialPorts())
            for (platform::CommControl* comm : {&ports->MSComm1(), &ports->MSComm2()})
                if (comm->OutBufferCount() > 0 || comm->InBufferCount() > 0)
                    return false;
        pollfd canArrivals{CanArrivalDescriptor(), POLLIN, 0};
        return canArrivals.fd < 0 || ::poll(&canArrivals, 1, 0) == 0;
    }

    SilenceRunAhead m_runAhead;
};

} // namespace plclink::test
