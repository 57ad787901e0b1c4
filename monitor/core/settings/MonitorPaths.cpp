#include "monitor/core/settings/MonitorPaths.h"

#include <cstdlib>

namespace monitor {

MonitorPaths::MonitorPaths(std::string baseDir) : m_base(std::move(baseDir))
{
    while (m_base.size() > 1 && m_base.back() == '/')
        m_base.pop_back();
}

MonitorPaths MonitorPaths::fromProgramIni(const platform::IniFile& programIni)
{
    std::string base = programIni.readString("PATHS", "BASE_DIR", "");
    return MonitorPaths(base.empty() ? defaultBaseDir() : base);
}

std::string MonitorPaths::defaultBaseDir()
{
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        return std::string(xdg) + "/Qelvard";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.local/share/Qelvard";
}

std::string MonitorPaths::operationFolder() const { return m_base + "/JomMonitor/Operations"; }
std::string MonitorPaths::blackBoxFolder() const { return m_base + "/JomMonitor/StorageData"; }
std::string MonitorPaths::blackBoxFile(unsigned n) const
{
    return blackBoxFolder() + "/" + std::to_string(n) + std::string(kBlackBoxEnding);
}
std::string MonitorPaths::startWlanBatch() const { return m_base + "/StartWLAN.bat"; }
std::string MonitorPaths::startWinBatch() const { return m_base + "/StartWin.bat"; }

} // namespace monitor
