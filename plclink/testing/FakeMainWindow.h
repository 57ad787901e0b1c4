// A headless main window for the link's tests: timers on a driven clock, recorded controls, scripted
// message-box answers, and events scheduled at moments of the driven clock.
#pragma once
#include "plclink/testing/HeadlessWindow.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace plclink::test {

// Replaces the display and real time for tests: controls become plain fields, boxes are answered
// at once, and waiting is a jump of a manual clock. startTimer and at() note moments of that
// clock, and processEvents moves it to the nearest one, then runs the due events and after them
// the due timers. Code that waits therefore has to keep calling processEvents, or its timers do
// not fire. Tests set nextAnswer and schedule events beforehand and read the recorded fields
// afterwards. A timer's dueMs is a moment on the clock, not a remaining time.
struct DrivenTimer {
    bool running = false;
    std::uint32_t intervalMs = 0;
    std::uint32_t dueMs = 0;
    int ticks = 0;
};

class FakeMainWindow final : public HeadlessWindow<DrivenTimer> {
public:
    struct ShownBox {
        std::string text;
        int style;
        std::string title;
    };

    // The clock starts at 1000 and at() takes moments, not delays: an event 50 ms after the start
    // is scheduled at 1050.
    platform::ManualClock manualClock{1000};
    // The longest step of the driven clock per processEvents when nothing is due sooner.
    std::uint32_t maxStepMs = 10;

    // Runs `event` inside processEvents once the clock has reached `atMs`.
    void at(std::uint32_t atMs, std::function<void()> event) { m_scheduled.emplace(atMs, std::move(event)); }

    const platform::Clock& clock() const override { return manualClock; }

    // Moves the clock by at most maxStepMs. At 1000 with nothing due it goes to 1010; with a timer
    // due at 1004 it stops at 1004, so that no due moment is jumped over. Events run before
    // timers, so an event that restarts a timer due at the same moment postpones its tick.
    void processEvents() override
    {
        ++processCalls;
        std::uint32_t next = manualClock.nowMs() + maxStepMs;
        for (const DrivenTimer& t : m_timers)
            if (t.running)
                next = std::min(next, t.dueMs);
        if (!m_scheduled.empty())
            next = std::min(next, m_scheduled.begin()->first);
        // An overdue timer or an event scheduled in the past would give an earlier moment; the
        // clock then stands still instead of running backwards.
        manualClock.set(std::max(next, manualClock.nowMs()));
        // The front is looked up anew on each pass, so an event that schedules another for a
        // moment already reached gets it run in this same call. One that keeps doing so would
        // never let the loop end.
        while (!m_scheduled.empty() && m_scheduled.begin()->first <= manualClock.nowMs()) {
            // Taken out of the queue before it runs, because the event may itself call at() or
            // processEvents. Left in, it would be run again by the nested call.
            auto event = std::move(m_scheduled.begin()->second);
            m_scheduled.erase(m_scheduled.begin());
            event();
        }
        for (std::size_t i = 0; i < m_timers.size(); ++i) {
            DrivenTimer& t = m_timers[i];
            if (!t.running || t.dueMs > manualClock.nowMs())
                continue;
            // Counted from the old due moment, not from now, so late handling does not shift the
            // rhythm: due at 1004 with an interval of 3, handled at 1010, is next due at 1007. A
            // timer fires at most once per pass, and later calls catch up while the clock stands
            // still. The update comes before fire(), so a handler that restarts the timer has the
            // last word.
            t.dueMs += t.intervalMs;
            ++t.ticks;
            fire(i);
        }
    }

    // Starting a running timer again postpones it by the full new interval. The ticks are not
    // reset, so timerTicks counts across restarts.
    void startTimer(MainTimer timer, std::uint32_t intervalMs) override
    {
        DrivenTimer& t = timerOf(timer);
        t.running = true;
        t.intervalMs = intervalMs;
        t.dueMs = manualClock.nowMs() + intervalMs;
    }
    std::uint32_t timerInterval(MainTimer timer) const { return timerOf(timer).intervalMs; }
    int timerTicks(MainTimer timer) const { return timerOf(timer).ticks; }

    // The plain setters keep just the last value, while status bar placements, boxes and told
    // lines are appended, so their order and repeats can be checked.
    void setStatusText(const std::string& text) override { statusText = text; }
    void setCommandButtonsEnabled(bool enabled) override { commandButtonsEnabled = enabled; }
    void setCancelEnabled(bool enabled) override { cancelEnabled = enabled; }
    void setCancelCaption(const std::string& caption) override { cancelCaption = caption; }

    float progressMaximum() const override { return progressMax; }
    void setProgressMaximum(float maximum) override { progressMax = maximum; }
    void setProgressValue(float value) override { progressValue = value; }
    void setProgressVisible(bool visible) override { progressVisible = visible; }
    void setCounterText(const std::string& text) override { counterText = text; }
    void setCounterVisible(bool visible) override { counterVisible = visible; }
    void placeInStatusBar(StatusBarControl control) override { placed.push_back(control); }

    void setMenuChecked(const std::string& entry, bool checked) override
    {
        requireMenuEntry(entry);
        menuCheck[entry] = checked;
    }
    bool menuChecked(const std::string& entry) const override
    {
        requireMenuEntry(entry);
        // An entry that was never set counts as unchecked, and looking it up does not add it to
        // the map.
        const auto it = menuCheck.find(entry);
        return it != menuCheck.end() && it->second;
    }
    void setMenuVisible(const std::string& entry, bool visible) override
    {
        requireMenuEntry(entry);
        menuVisible[entry] = visible;
    }
    void setToolTip(const std::string& control, const std::string& text) override
    {
        requireButton(control);
        toolTips[control] = text;
    }

    // Returns without waiting. nextAnswer is not used up, so it answers each later box as well
    // until the test changes it.
    int messageBox(const std::string& text, int style, const std::string& title) override
    {
        boxes.push_back({text, style, title});
        return nextAnswer;
    }
    void setBusyPointer(bool busy) override { busyPointer = busy; }
    void tellWithoutDisplay(const std::string& text) override { told.push_back(text); }
    void tellProgressWithoutDisplay(const std::string& text, bool last) override
    {
        progressTold.push_back({text, last});
    }

    int processCalls = 0;
    std::vector<std::pair<std::string, bool>> progressTold; // each line, and whether it was a transfer's last
    std::string statusText;
    bool commandButtonsEnabled = true;
    bool cancelEnabled = true;
    std::string cancelCaption = "Exit";
    float progressMax = 100;
    float progressValue = 0;
    bool progressVisible = false;
    std::string counterText;
    bool counterVisible = false;
    std::vector<StatusBarControl> placed;
    std::map<std::string, bool> menuCheck;
    std::map<std::string, bool> menuVisible;
    std::map<std::string, std::string> toolTips;
    std::vector<ShownBox> boxes;
    std::vector<std::string> told; // what a run without a display writes to standard error
    int nextAnswer = 1;
    bool busyPointer = false;

private:
    // Sorted by moment, and events for the same moment keep the order in which they were
    // scheduled.
    std::multimap<std::uint32_t, std::function<void()>> m_scheduled;
};

} // namespace plclink::test
