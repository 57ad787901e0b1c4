#include "plclink/link/feedback/Feedback.h"

namespace plclink {

namespace {

SilentFeedback s_silent;
Feedback* s_installed = &s_silent;

} // namespace

void InstallFeedback(Feedback* feedback) { s_installed = feedback ? feedback : &s_silent; }

Feedback& InstalledFeedback() { return *s_installed; }

void StateChanged(ShownState shown) { s_installed->stateChanged(shown); }

} // namespace plclink
