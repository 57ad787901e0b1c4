/*
 * Asks the installed feedback anew on each call, so the group follows a newly installed one;
 * nullptr while that feedback has no window.
 */
#include "plclink/link/feedback/MainWindowServices.h"

#include "plclink/link/feedback/Feedback.h"

namespace plclink {

WindowEventLoop* MainEventLoop() { return InstalledFeedback().eventLoop(); }
WindowStatusBar* MainStatusBar() { return InstalledFeedback().statusBar(); }
WindowControls* MainControls() { return InstalledFeedback().controls(); }
WindowDialogs* MainDialogs() { return InstalledFeedback().dialogs(); }

} // namespace plclink
