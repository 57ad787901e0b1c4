// Ends the application's event loop on SIGTERM, SIGINT or SIGHUP, so that a program killed
// politely stops as cleanly as one that ends by itself.
#pragma once

namespace platform {

// Call once, after the application object exists.
void quitOnTerminationSignals();

} // namespace platform
