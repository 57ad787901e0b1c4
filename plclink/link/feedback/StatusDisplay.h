// The counter and the progress bar placed in the status bar of the program's window, and numbers as
// the status line shows them. The status text, the busy state and the progress are Feedback's.
#pragma once

#include <string>

namespace plclink {

void PlaceCounterInStatusBar();
void PlaceProgressBarInStatusBar();

// The number as text with a place for its sign: " 5", "-5".
std::string NumberWithSignPlace(double value);

} // namespace plclink
