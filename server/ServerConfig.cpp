#include "server/ServerConfig.h"

#include <filesystem>

namespace server {

namespace {

constexpr const char* kServer = "SERVER";
constexpr const char* kServicePrefix = "SERVICE_";

std::string keyText(std::string_view section, std::string_view key, std::string_view value)
{
    return "[" + std::string(section) + "] " + std::string(key) + "=" + std::string(value);
}

// A whole number of milliseconds above 0, else the fallback, told.
std::uint32_t readMilliseconds(const platform::IniFile& ini, const char* key, std::uint32_t fallback,
                               std::vector<std::string>& faults)
{
    const std::optional<std::string> text = ini.find(kServer, key);
    if (!text)
        return fallback;
    const std::optional<std::int32_t> ms = ini.findInteger(kServer, key);
    if (ms && *ms >= 1)
        return static_cast<std::uint32_t>(*ms);
    faults.push_back(keyText(kServer, key, *text) + ": не число миллисекунд больше 0; взято " +
                     std::to_string(fallback));
    return fallback;
}

ServerSettings readServerSettings(const platform::IniFile& ini, std::string& portFault,
                                  std::vector<std::string>& faults)
{
    ServerSettings s;
    if (const std::optional<std::string> port = ini.find(kServer, "PORT")) {
        const std::optional<std::int32_t> number = ini.findInteger(kServer, "PORT");
        if (number && *number >= 1 && *number <= 65535)
            s.Port = static_cast<std::uint16_t>(*number);
        else
            portFault = keyText(kServer, "PORT", *port) + ": не номер порта (от 1 до 65535)";
    }
    if (const std::optional<std::string> show = ini.find(kServer, "SHOW"); show && !ini.findInteger(kServer, "SHOW"))
        faults.push_back(keyText(kServer, "SHOW", *show) +
                         ": не число (1 открывает окно из меню значка, 0 нет); взято 0");
    s.Show = ini.readBool(kServer, "SHOW", false);
    s.Addr = ini.readString(kServer, "ADDR", kDefaultServerAddr);
    if (s.Addr.empty())
        s.Addr = kDefaultServerAddr;
    s.ClientSilenceMs = readMilliseconds(ini, "CLIENT_SILENCE_MS", s.ClientSilenceMs, faults);
    s.ClientStallMs = readMilliseconds(ini, "CLIENT_STALL_MS", s.ClientStallMs, faults);
    return s;
}

std::string serviceSectionName(std::uint32_t n) { return kServicePrefix + std::to_string(n); }

std::vector<ServiceSection> readServiceSections(const platform::IniFile& ini, std::vector<std::string>& faults)
{
    std::vector<ServiceSection> sections;
    for (std::uint32_t n = 1; n <= kMaxServices; ++n) {
        const std::string name = serviceSectionName(n);
        if (!ini.sectionExists(name))
            continue;
        const std::string driver = ini.readString(name, "DRIVER", "");
        const std::string port = ini.readString(name, "PORT", "");
        const auto kind = ServiceKindOfDriver(driver);
        if (!kind)
            faults.push_back(keyText(name, "DRIVER", driver) +
                             ": нет такого вида сервиса (CC_QEL, PCAN_QEL или SERIAL_JOM16, буквы как здесь); "
                             "раздел пропущен");
        else if (port.empty())
            faults.push_back(keyText(name, "PORT", port) + ": пусто; раздел пропущен");
        else
            sections.push_back({n, *kind, port});
    }
    // A section of another number, or of a name like it, serves nothing: the admin is to know.
    const std::string prefix = platform::IniFile::foldName("SERVICE");
    for (const std::string& name : ini.readSections()) {
        const std::string folded = platform::IniFile::foldName(name);
        bool read = false;
        for (std::uint32_t n = 1; n <= kMaxServices; ++n)
            read = read || folded == platform::IniFile::foldName(serviceSectionName(n));
        if (folded.starts_with(prefix) && !read)
            faults.push_back("[" + name + "]: не читается, сервисы — разделы [SERVICE_1]…[SERVICE_" +
                             std::to_string(kMaxServices) + "]; раздел пропущен");
    }
    if (sections.empty())
        faults.push_back("Ни одного сервиса: в " + ini.path() + " нет раздела [SERVICE_1]…[SERVICE_" +
                         std::to_string(kMaxServices) + "] с DRIVER и PORT; данных от шин не будет");
    return sections;
}

} // namespace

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

ServerConfig ReadServerConfig(const platform::IniFile& ini)
{
    ServerConfig config;
    config.Server = readServerSettings(ini, config.PortFault, config.Faults);
    config.Services = readServiceSections(ini, config.Faults);
    return config;
}

std::string ProgramIniPath(const std::string& programPath)
{
    std::filesystem::path p(programPath);
    return (p.parent_path() / p.stem()).string() + ".ini";
}

} // namespace server
