#include "monitor/core/settings/MonitorSettings.h"

#include <filesystem>

namespace monitor {

namespace {

std::uint16_t readPort(const platform::IniFile& ini, std::string_view section, std::uint16_t def)
{
    const std::int32_t v = ini.readInteger(section, "PORT", def);
    return (v >= 1 && v <= 65535) ? static_cast<std::uint16_t>(v) : def;
}

std::uint32_t readPeriod(const platform::IniFile& ini, std::string_view key, std::uint32_t def)
{
    const std::int32_t v = ini.readInteger("TIMER_INTERVAL", key, static_cast<std::int32_t>(def));
    return v >= 1 ? static_cast<std::uint32_t>(v) : def;
}

} // namespace

MonitorFiles monitorFilesFor(const std::string& programPath)
{
    std::filesystem::path p(programPath);
    return {p.replace_extension(".ini").string(), p.replace_extension(".cfg").string()};
}

std::string resolveModelFile(const MonitorFiles& files)
{
    platform::IniFile settings(files.settingsFile);
    if (!settings.sectionExists("INI"))
        settings.writeString("INI", "PATH", files.programIni);
    return settings.readString("INI", "PATH", files.programIni);
}

LinkSettings readLinkSettings(const platform::IniFile& model)
{
    LinkSettings s;
    s.address = model.readString("SERVER_1", "ADDR", s.address);
    s.port = readPort(model, "SERVER_1", s.port);
    s.queryAddress = model.readString("JOM_SERVER", "ADDR", s.queryAddress);
    s.queryPort = readPort(model, "JOM_SERVER", s.queryPort);
    s.requestMs = readPeriod(model, "REQUEST", s.requestMs);
    s.refreshMs = readPeriod(model, "UPDATE", s.refreshMs);
    return s;
}

} // namespace monitor
