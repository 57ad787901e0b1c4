// The rule of one JomMonitor per INI file: two monitors on one INI would write the same recording
// files and each lose the other's records.
#pragma once

#include "platform/sync/NamedMutex.h"

#include <memory>
#include <string>

namespace monitor {

struct MonitorInstance {
    enum class Result { Started, AlreadyRunning, LockFailed } result = Result::Started;
    std::unique_ptr<platform::NamedMutex> mutex; // held while the program runs
    std::string lockFailure;                     // LockFailed: the lock file and the system's reason
};

// The lock of the INI file at programIni, named by its canonical path, so another spelling of the
// same file (a relative path, a link) finds it taken. A missing file takes no lock: the start-up
// tells that it is missing.
MonitorInstance takeMonitorInstance(const std::string& programIni);

} // namespace monitor
