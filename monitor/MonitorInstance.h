// The rule of one JomMonitor per INI file: two monitors on one INI would write the same recording
// files and each lose the other's records.
#pragma once

#include "platform/sync/NamedMutex.h"

#include <memory>
#include <string>

namespace monitor {

struct MonitorInstance {
    enum class Result { Started, AlreadyRunning, LockFailed } result = Result::Started;
    // Held while the program runs: the lock of the INI's place (its folder and name) and that of
    // the file itself.
    std::unique_ptr<platform::NamedMutex> place;
    std::unique_ptr<platform::NamedMutex> file;
    std::string lockFailure; // LockFailed: the lock file and the system's reason
};

// The locks of the INI file at programIni. The file's own lock finds every name of it (a hard link,
// a mount) taken; the place's, named by its folder's device and inode and its name, finds every way
// to that place (another spelling, a symlink, a bind mount) taken, also once the monitor has
// written its INI anew, which makes it another file. A missing file takes no lock, and one that
// cannot be opened or locked only the place's: the start-up tells why it cannot be read.
MonitorInstance takeMonitorInstance(const std::string& programIni);

} // namespace monitor
