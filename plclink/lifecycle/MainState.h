// The main window's own state that other parts of the program read: whether it is shown, whether a
// close waits for the running operation, whether DOWNLOAD.CFG is written at the end, the exit code.
#pragma once
#include <cstdint>
#include <string>

namespace plclink {

inline constexpr char kConfigFileName[] = "DOWNLOAD.CFG";

extern bool gWindowVisible;   // cleared by /NOVISIBLE: no window before a command run, no good-bye
extern bool gClosePending;    // the window was closed while an operation ran
extern bool gWriteConfig;     // DOWNLOAD.CFG is written when the window closes
extern std::int32_t gExitCode;
extern bool gStorePassword;
extern std::string gLanguage;  // kept from the configuration file; nothing reads it

} // namespace plclink
