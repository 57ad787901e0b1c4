// The program's start and end, on the main window through the link core's window services.
#pragma once
#include "plclink/lifecycle/LifecycleWindow.h"
#include "plclink/lifecycle/StartUpConfig.h"

#include <optional>
#include <string>
#include <vector>

namespace plclink {

// Every setting to its start-up value, the program's serial ports and the menu check marks included.
void SetStartUpDefaults();

// The load of the main window: defaults, DOWNLOAD.CFG when it exists, counter and progress bar into
// the status bar, tool tips, welcome screen, command line and the commands it queued. Gives the exit
// code when the process is to end now: an action word ran, or there is no display. Without one a
// failed run writes what failed to standard error; any other start ends as a close of the window at
// once would, keeping the settings that words gave (1 when DOWNLOAD.CFG cannot be written), and says
// on standard error what it came to.
std::optional<int> RunStartUp(LifecycleWindow& window, StartUpConfig& config,
                              const std::vector<std::string>& arguments);

// The unload of the main window. False while an operation runs: the close is refused, the operation
// asked to stop and the close left pending.
bool RunShutDown(LifecycleWindow& window, StartUpConfig& config);

// The end of every main-window handler that ran an operation: closes the window when a close waited.
void CloseIfPending(LifecycleWindow& window);

} // namespace plclink
