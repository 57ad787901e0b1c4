// The monitor's fixed folders and files, laid out below one base directory: the base stands for
// the machine's "C:\Qelvard", and everything below it keeps the same layout.
#pragma once

#include "platform/ini/IniFile.h"

#include <string>
#include <string_view>

namespace monitor {

class MonitorPaths {
public:
    explicit MonitorPaths(std::string baseDir);

    // [PATHS] BASE_DIR of the program's INI file, a relative one below the INI file's folder;
    // defaultBaseDir() when it is missing or empty.
    static MonitorPaths fromProgramIni(const platform::IniFile& programIni);
    // "Qelvard" in the user's data directory ($XDG_DATA_HOME, else ~/.local/share).
    static std::string defaultBaseDir();

    const std::string& baseDir() const { return m_base; }
    std::string operationFolder() const;
    std::string blackBoxFolder() const;
    std::string blackBoxFile(unsigned n) const;
    std::string newestBlackBoxFile() const { return blackBoxFile(0); }
    std::string startWlanBatch() const;
    // The script started as the program ends from the system page.
    std::string startWinBatch() const;

    static constexpr std::string_view kBlackBoxEnding = "_File.strg";
    static constexpr std::string_view kOperationExtension = ".jom";

private:
    std::string m_base;
};

} // namespace monitor
