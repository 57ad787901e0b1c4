// The boot command: sent over RS232 again and again while the user switches the controller's power
// off and on, until the cancel flag is set.
#pragma once
#include "plclink/lifecycle/ProgramLink.h"
#include <cstdint>
#include <functional>
#include <string>

namespace plclink {

inline constexpr char kSwitchPowerText[] = "Switch Power Off / On";
inline constexpr std::uint32_t kBootCommandPauseMs = 25;

// Not RS232: "Please switch to RS232" and nothing sent. Otherwise the interface opens; while its port
// is open, showDialog is called (the dialog clears the cancel request) and the command is written every 25 ms
// until the cancel is requested or the port closes. The interface is closed and the status text cleared.
void WorkBootCmd(const std::string& cmd, const std::function<void()>& showDialog);

} // namespace plclink
