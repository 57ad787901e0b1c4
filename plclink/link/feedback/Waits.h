// The handlers of the program window's timers, which the waits and time-outs of Feedback run on.
#pragma once

namespace plclink {

// Timer1 and Timer2 end the wait or time-out that armed them; Timer3 steps the busy animation of the
// program's feedback.
void OnTimer1Tick();
void OnTimer2Tick();
void OnTimer3Tick();

} // namespace plclink
