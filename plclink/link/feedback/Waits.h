// Waits and time-outs on the main window's timers. Every wait processes window events until its timer fires.
#pragma once
#include <cstdint>

namespace plclink {

// Runs the main window's pending events; nothing without a window.
void ProcessWindowEvents();
// The window's pending events, without waiting for more.
void ProcessPendingWindowEvents();

// Waits on Timer1 for the duration; a cancel does not end it. A wait or time-out that runs on Timer1
// while this one waits (an event handler inside the wait) does not end it early, and when this wait
// ends, a time-out it interrupted gets its own remaining time back.
void WaitMs(std::uint32_t durationMs);
// The same on Timer2, for code that can run during a Timer1 wait (port events, the BCAN card reset).
void WaitMsTimer2(std::uint32_t durationMs);
// Arms Timer1 and returns; receive loops poll gTimer1Elapsed (and the cancel request) while they process events.
void StartTimeout(std::uint32_t durationMs);
// With reset: remembers now and gives false. Otherwise true once at least `seconds` second boundaries
// lie between the remembered time and now.
bool CheckElapsedSeconds(int seconds, bool reset);

// Timer3 runs the busy animation: periodic, each tick StepBusyProgress without restart.
void StartBusyTimer(std::uint32_t intervalMs);
void StopBusyTimer();

// The main window's timer handlers.
void OnTimer1Tick();
void OnTimer2Tick();
void OnTimer3Tick();

} // namespace plclink
