#include "server/ServerConfig.h"

#include <filesystem>

namespace server {

ServerSettings ReadServerSettings(const platform::IniFile& ini)
{
    ServerSettings s;
    const std::int32_t port = ini.readInteger("SERVER", "PORT", kDefaultServerPort);
    s.Port = port >= 1 && port <= 65535 ? static_cast<std::uint16_t>(port) : kDefaultServerPort;
    s.Show = ini.readBool("SERVER", "SHOW", false);
    s.Addr = ini.readString("SERVER", "ADDR", kDefaultServerAddr);
    if (s.Addr.empty())
        s.Addr = kDefaultServerAddr;
    const auto milliseconds = [&ini](const char* key, std::uint32_t fallback) {
        const std::int32_t ms = ini.readInteger("SERVER", key, static_cast<std::int32_t>(fallback));
        return ms >= 1 ? static_cast<std::uint32_t>(ms) : fallback;
    };
    s.ClientSilenceMs = milliseconds("CLIENT_SILENCE_MS", s.ClientSilenceMs);
    s.ClientStallMs = milliseconds("CLIENT_STALL_MS", s.ClientStallMs);
    return s;
}

std::optional<ServiceKind> ServiceKindOfDriver(std::string_view driver)
{
    if (driver == "CC_QEL")
        return ServiceKind::CanNetwork;
    if (driver == "PCAN_QEL")
        return ServiceKind::PcanChannel;
    if (driver == "SERIAL_JOM16")
        return ServiceKind::SerialJom16;
    return std::nullopt;
}

std::vector<ServiceSection> ReadServiceSections(const platform::IniFile& ini)
{
    std::vector<ServiceSection> sections;
    for (std::uint32_t n = 1; n <= kMaxServices; ++n) {
        const std::string name = "SERVICE_" + std::to_string(n);
        if (!ini.sectionExists(name))
            break;
        const std::string port = ini.readString(name, "PORT", "");
        const auto kind = ServiceKindOfDriver(ini.readString(name, "DRIVER", ""));
        if (port.empty() || !kind)
            continue;
        sections.push_back({n, *kind, port});
    }
    return sections;
}

std::string ProgramIniPath(const std::string& programPath)
{
    std::filesystem::path p(programPath);
    return (p.parent_path() / p.stem()).string() + ".ini";
}

} // namespace server
