// SIGTERM, SIGINT and SIGHUP as events of the application's event loop, so that a program killed
// politely stops as cleanly as one that ends by itself.
#pragma once

#include <functional>

namespace platform {

// Runs onSignal on the main thread, from the event loop, at each of the three signals; a later
// call replaces the handler. Call after the application object exists.
void onTerminationSignals(std::function<void()> onSignal);
// The same, given the signal's number.
void onTerminationSignal(std::function<void(int signal)> onSignal);

// The same, ending the event loop.
void quitOnTerminationSignals();

} // namespace platform
