/*
 * Blocks for a given time while the window's events keep running, and keeps time-outs that callers
 * poll through the elapsed flags. Each one-shot timer has one record of its deadline, which waits
 * and time-outs share, so a handler that runs inside a wait may arm the same timer again. The
 * arming count and the saved deadline let the interrupted wait or time-out go on with its
 * remaining time. Without an event loop waits return at once.
 */
#include "plclink/link/feedback/Waits.h"

#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/ModuleStateReset.h"
#include "plclink/link/feedback/Feedback.h"
#include "plclink/link/feedback/MainWindowServices.h"

namespace plclink {

namespace {

// One of the window's one-shot timers with the deadline of whoever armed it last.
struct OneShotTimer {
    MainTimer timer;
    bool& elapsedFlag;
    std::uint32_t generation = 0; // counts armings, so a wait sees that someone else re-armed the timer
    std::uint32_t startMs = 0;
    std::uint32_t durationMs = 0;
    bool pending = false; // armed and not yet fired
};

OneShotTimer s_timer1{MainTimer::Timer1, gTimer1Elapsed};
OneShotTimer s_timer2{MainTimer::Timer2, gTimer2Elapsed};
std::uint32_t s_secondsMark = 0;

const ModuleStateReset s_reset{StateLayer::Link, [] {
                                   for (OneShotTimer* t : {&s_timer1, &s_timer2}) {
                                       t->generation = 0;
                                       t->startMs = 0;
                                       t->durationMs = 0;
                                       t->pending = false;
                                   }
                                   s_secondsMark = 0;
                               }};

void arm(WindowEventLoop& window, OneShotTimer& t, std::uint32_t durationMs)
{
    window.stopTimer(t.timer);
    t.elapsedFlag = false;
    ++t.generation;
    t.startMs = window.clock().nowMs();
    t.durationMs = durationMs;
    t.pending = true;
    window.startTimer(t.timer, durationMs);
}

std::uint32_t remainingMs(const WindowEventLoop& window, std::uint32_t startMs, std::uint32_t durationMs)
{
    const std::uint32_t gone = platform::elapsedMs(startMs, window.clock().nowMs());
    return gone >= durationMs ? 0 : durationMs - gone;
}

void waitOn(WindowEventLoop* window, OneShotTimer& t, std::uint32_t durationMs, const std::function<bool()>& over = {})
{
    if (!window)
        return;
    // Copied before arm overwrites the record, so that a time-out or outer wait still pending on
    // this timer can be given its remaining time at the end.
    const OneShotTimer interrupted = t;
    arm(*window, t, durationMs);
    const std::uint32_t startMs = t.startMs;
    std::uint32_t mine = t.generation;
    for (;;) {
        if (t.generation != mine) {
            // Something that ran inside this wait re-armed the timer and is done with it: take it back.
            const std::uint32_t left = remainingMs(*window, startMs, durationMs);
            if (left == 0)
                break;
            arm(*window, t, left);
            // arm has noted the present moment and the shortened time; the first start and full
            // length are put back, so the deadline stays the same however often the timer is taken
            // back.
            t.startMs = startMs;
            t.durationMs = durationMs;
            mine = t.generation;
        }
        // Tested before events are processed, so a condition that already holds ends the wait
        // without a pass.
        if (t.elapsedFlag || (over && over()))
            break;
        window->processEvents();
    }
    window->stopTimer(t.timer);
    t.pending = false;
    // Set even when `over` ended the wait early, so the flag does not tell which of the two
    // happened.
    t.elapsedFlag = true;
    if (interrupted.pending) {
        // For a 1000 ms wait interrupted from 100 to 150 ms, 850 ms are left and are armed again.
        // If nothing is left, the flag stays set and the interrupted wait or time-out ends as soon
        // as it looks.
        const std::uint32_t left = remainingMs(*window, interrupted.startMs, interrupted.durationMs);
        if (left > 0) {
            arm(*window, t, left);
            t.startMs = interrupted.startMs;
            t.durationMs = interrupted.durationMs;
        }
    }
}

void fired(OneShotTimer& t)
{
    t.elapsedFlag = true;
    t.pending = false;
    if (WindowEventLoop* window = InstalledFeedback().eventLoop())
        window->stopTimer(t.timer);
}

} // namespace

void Feedback::processWindowEvents()
{
    if (WindowEventLoop* window = eventLoop())
        window->processEvents();
}

void Feedback::processPendingWindowEvents()
{
    if (WindowEventLoop* window = eventLoop())
        window->processPendingEvents();
}

void Feedback::waitMs(std::uint32_t durationMs) { waitOn(eventLoop(), s_timer1, durationMs); }
void Feedback::waitMsUnless(std::uint32_t durationMs, const std::function<bool()>& over)
{
    waitOn(eventLoop(), s_timer1, durationMs, over);
}
void Feedback::waitMsTimer2(std::uint32_t durationMs) { waitOn(eventLoop(), s_timer2, durationMs); }

void Feedback::startTimeout(std::uint32_t durationMs)
{
    WindowEventLoop* window = eventLoop();
    if (!window) {
        // With no timer to fire, the flag is set at once; otherwise a loop polling it would never
        // end.
        gTimer1Elapsed = true;
        return;
    }
    arm(*window, s_timer1, durationMs);
}

bool Feedback::checkElapsedSeconds(int seconds, bool reset)
{
    WindowEventLoop* window = eventLoop();
    const std::uint32_t now = window ? window->clock().nowMs() : 0;
    if (reset) {
        s_secondsMark = now;
        return false;
    }
    // Counts the full seconds of the clock crossed since the mark, not the time passed. From 10700
    // to 12000 it is (700 + 1300) / 1000 = 2, though only 1.3 s went by.
    const std::uint32_t boundaries = (s_secondsMark % 1000 + platform::elapsedMs(s_secondsMark, now)) / 1000;
    return static_cast<std::int64_t>(boundaries) >= seconds;
}

void Feedback::startBusyTimer(std::uint32_t intervalMs)
{
    if (WindowEventLoop* window = eventLoop()) {
        window->stopTimer(MainTimer::Timer3);
        window->startTimer(MainTimer::Timer3, intervalMs);
    }
}

void Feedback::stopBusyTimer()
{
    if (WindowEventLoop* window = eventLoop())
        window->stopTimer(MainTimer::Timer3);
}

void OnTimer1Tick() { fired(s_timer1); }
void OnTimer2Tick() { fired(s_timer2); }
void OnTimer3Tick() { InstalledFeedback().stepBusyProgress(false); }

} // namespace plclink
