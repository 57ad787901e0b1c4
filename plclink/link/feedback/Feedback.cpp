/*
 * Keeps the one feedback that program-wide reports go to. It starts as a windowless object and
 * returns to it on nullptr, so callers never meet a null pointer.
 */
#include "plclink/link/feedback/Feedback.h"

namespace plclink {

namespace {

Feedback s_windowless;
Feedback* s_installed = &s_windowless;

} // namespace

// The object is not owned and must outlive its time as the installed one.
void InstallFeedback(Feedback* feedback) { s_installed = feedback ? feedback : &s_windowless; }

Feedback& InstalledFeedback() { return *s_installed; }

void StateChanged(ShownState shown) { s_installed->stateChanged(shown); }

void Feedback::setBusyPointer(bool busy)
{
    if (WindowDialogs* window = dialogs())
        window->setBusyPointer(busy);
}

} // namespace plclink
