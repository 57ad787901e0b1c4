/*
 * Finds the monitor's settings files and reads the server addresses, ports and periods from the
 * model INI. The program's path gives the .ini and .cfg names, and the .cfg may name another INI
 * file to use. Readers take their defaults from LinkSettings itself, and tellNotices prints a list
 * of notices to stderr.
 */
#include "monitor/core/settings/MonitorSettings.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdio>
#include <filesystem>

namespace monitor {

namespace {

bool isIpAddress(std::string_view text)
{
    // inet_pton needs a terminated string, which a string_view does not promise. The in6_addr is
    // large enough for both families. Host names fail, since nothing is looked up.
    const std::string address(text);
    in6_addr bytes{};
    return inet_pton(AF_INET, address.c_str(), &bytes) == 1 || inet_pton(AF_INET6, address.c_str(), &bytes) == 1;
}

std::string readAddress(qel::IniReading& reading, std::string_view section, const std::string& def)
{
    return reading.text(section, "ADDR", def, isIpAddress, "адрес IPv4 или IPv6", qel::TakenInstead(def)).value_or(def);
}

std::uint16_t readPort(qel::IniReading& reading, std::string_view section, std::uint16_t def)
{
    // The cast keeps 16 bits, so kPortRange must stay within 0 to 65535.
    return static_cast<std::uint16_t>(reading.integerSetting(section, "PORT", kPortRange, def));
}

std::uint32_t readPeriod(qel::IniReading& reading, std::string_view key, qel::IntegerRange range, std::uint32_t def)
{
    return static_cast<std::uint32_t>(
        reading.integerSetting("TIMER_INTERVAL", key, range, static_cast<std::int32_t>(def)));
}

} // namespace

MonitorFiles monitorFilesFor(const std::string& programPath)
{
    std::filesystem::path p(programPath);
    // replace_extension changes p itself, and the braces fix the order from left to right:
    // /opt/JomMonitor gives JomMonitor.ini, then JomMonitor.cfg in the same folder.
    return {p.replace_extension(".ini").string(), p.replace_extension(".cfg").string()};
}

std::string resolveModelFile(const MonitorFiles& files)
{
    platform::IniFile settings(files.settingsFile);
    // Only a missing section is filled in. A section without PATH is left as it is, and the read
    // below falls back to the program's INI.
    if (!settings.sectionExists("INI"))
        settings.writeString("INI", "PATH", files.programIni);
    return settings.readString("INI", "PATH", files.programIni);
}

LinkSettings readLinkSettings(const platform::IniFile& model, qel::IniNotices* notices)
{
    qel::IniReading reading(model, notices);
    LinkSettings s;
    s.address = readAddress(reading, "SERVER_1", s.address);
    s.port = readPort(reading, "SERVER_1", s.port);
    s.queryAddress = readAddress(reading, "JOM_SERVER", s.queryAddress);
    s.queryPort = readPort(reading, "JOM_SERVER", s.queryPort);
    s.requestMs = readPeriod(reading, "REQUEST", kRequestRange, s.requestMs);
    s.refreshMs = readPeriod(reading, "UPDATE", kRefreshRange, s.refreshMs);
    return s;
}

void tellNotices(const qel::IniNotices& notices)
{
    for (const std::string& notice : notices)
        std::fprintf(stderr, "JomMonitor: %s\n", notice.c_str());
}

} // namespace monitor
