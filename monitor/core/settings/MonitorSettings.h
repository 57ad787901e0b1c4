// The files JomMonitor reads at start-up and the settings it takes from them.
#pragma once

#include "platform/ini/IniFile.h"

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

// A port outside 1..65535 or a period below 1 ms takes its default: a zero period would stop
// the timer that drives the link, or make the refresh spin.
LinkSettings readLinkSettings(const platform::IniFile& model);

} // namespace monitor
