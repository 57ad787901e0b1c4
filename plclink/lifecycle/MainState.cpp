/*
 * Defines the main window's variables with their start-up values and registers a reset that
 * assigns the same values again; a default changed in one place must change in the other.
 */
#include "plclink/lifecycle/MainState.h"

#include "plclink/link/base/GlobalState.h"

namespace plclink {

bool gWindowVisible = true;
bool gClosePending = false;
bool gWriteConfig = true;
std::int32_t gExitCode = 0;
bool gStorePassword = false;
std::string gLanguage = "GERMAN";

namespace {

const ModuleStateReset s_reset{[] {
    gWindowVisible = true;
    gClosePending = false;
    gWriteConfig = true;
    gExitCode = 0;
    gStorePassword = false;
    gLanguage = "GERMAN";
}};

} // namespace

} // namespace plclink
