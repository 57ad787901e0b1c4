/*
 * Works out the base directory from the INI file or the environment and derives the other paths
 * from it by joining strings. Nothing here creates a folder or checks that one exists.
 */
#include "monitor/core/settings/MonitorPaths.h"

#include <cstdlib>
#include <filesystem>

namespace monitor {

MonitorPaths::MonitorPaths(std::string baseDir) : m_base(std::move(baseDir))
{
    // The methods below add their own leading slash, so "/data//" is cut to "/data". The size test
    // keeps a lone "/" from becoming empty.
    while (m_base.size() > 1 && m_base.back() == '/')
        m_base.pop_back();
}

MonitorPaths MonitorPaths::fromProgramIni(const platform::IniFile& programIni)
{
    const std::string base = programIni.readString("PATHS", "BASE_DIR", "");
    if (base.empty())
        return MonitorPaths(defaultBaseDir());
    // Relative to the INI file that names it: the process's working folder is anybody's (the
    // root folder under a service manager).
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(programIni.path()).parent_path();
    std::error_code ignored;
    // With the INI file in /opt/jom, "../data" becomes /opt/data. The ".." is resolved in the text
    // alone, so the folder need not exist and links are not followed. An absolute base is passed
    // on unchanged.
    return MonitorPaths(
        fs::path(base).is_absolute() ? base : (fs::absolute(folder, ignored) / base).lexically_normal().string());
}

std::string MonitorPaths::defaultBaseDir()
{
    // A relative XDG_DATA_HOME is passed over like a missing one, and HOME decides.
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
