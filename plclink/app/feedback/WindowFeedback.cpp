/*
 * Passes each reported state change to ShowState with the window's controls.
 */
#include "plclink/app/feedback/WindowFeedback.h"

#include "plclink/app/feedback/MenuState.h"

namespace plclink {

void WindowFeedback::stateChanged(ShownState shown) { ShowState(*controls(), shown); }

} // namespace plclink
