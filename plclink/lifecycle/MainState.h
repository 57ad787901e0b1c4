// The main window's own state that other parts of the program read (whether it is shown, whether a
// close waits for the running operation, whether DOWNLOAD.CFG is written at the end, the exit code)
// is the application's shared state.
#pragma once

namespace plclink {

inline constexpr char kConfigFileName[] = "DOWNLOAD.CFG";

} // namespace plclink
