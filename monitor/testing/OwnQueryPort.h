// A test's main form must not meet whatever holds the shipped query port on this machine (a
// demo, another engineer's monitor): a port that cannot be opened is shown in a box over the
// form, which no step of the test expects.
#pragma once

#include "monitor/core/settings/MonitorSettings.h"
#include "platform/ini/IniFile.h"
#include "testsupport/TestPorts.h"

#include <filesystem>
#include <string>

namespace monitor::test {

// The data model that files name gets a free [JOM_SERVER] PORT, unless its test chose one or
// there is no model to read (a start that is to fail stays as it is).
inline void giveOwnQueryPort(const MonitorFiles& files)
{
    const std::string model = platform::IniFile(files.settingsFile).readString("INI", "PATH", files.programIni);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(model, ec) || std::filesystem::file_size(model, ec) == 0)
        return;
    platform::IniFile ini(model);
    if (!ini.sectionExists("PARAM_1") || ini.readInteger("JOM_SERVER", "PORT", 61001) != 61001)
        return;
    ini.writeInteger("JOM_SERVER", "PORT", testsupport::freePort());
}

} // namespace monitor::test
