// The files JomMonitor reads at start-up and the settings it takes from them.
#pragma once

#include "platform/ini/IniFile.h"
#include "qel/model/IniReading.h"

#include <cstdint>
#include <string>

namespace monitor {

// The program's own INI file and the operator settings file beside it.
struct MonitorFiles {
    std::string programIni;   // must exist
    std::string settingsFile; // created on the first start
};

// The files of a program at programPath: the same path with the extensions .ini and .cfg.
MonitorFiles monitorFilesFor(const std::string& programPath);

// The data-model file named by the operator settings file's [INI] PATH. When the settings file
// has no [INI] section, PATH is written there first as the program's INI file.
std::string resolveModelFile(const MonitorFiles& files);

// What the monitor reads from the data-model file for the link, the query server and the timers.
struct LinkSettings {
    std::string address = "127.0.0.1";
    std::uint16_t port = 61000;
    // The query server answers whoever reaches it, so by default only this computer.
    std::string queryAddress = "127.0.0.1";
    std::uint16_t queryPort = 61001;
    std::uint32_t requestMs = 5000;
    std::uint32_t refreshMs = 150;
};

// The ranges the monitor takes. A refused value takes its default and is named in notices: a
// zero period would stop the timer that drives the link or make the refresh spin, a request
// period above the parameters' receive time-out would show every value "--" between answers, and
// an address that is none must not open the query server wider than this computer.
inline constexpr qel::IntegerRange kPortRange{1, 65535};
inline constexpr qel::IntegerRange kRequestRange{100, 5000};
inline constexpr qel::IntegerRange kRefreshRange{20, 1000};
LinkSettings readLinkSettings(const platform::IniFile& model, qel::IniNotices* notices = nullptr);

// Each notice once on standard error, as the program's line.
void tellNotices(const qel::IniNotices& notices);

} // namespace monitor
