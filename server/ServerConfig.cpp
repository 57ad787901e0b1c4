/*
 * Turns the INI file into a ServerConfig, collecting the complaints for the user instead of
 * stopping at the first one. ReadServerConfig makes one Reading, which goes through [SERVER], then
 * the numbered service sections, and last through what was left unread. A refused value leaves the
 * default in place or, for a service without a usable driver or port, drops the section. All of
 * this writes into the same config, so the order of the passes is the order of the lines in
 * Faults.
 */
#include "server/ServerConfig.h"

#include "platform/ini/PrintableText.h"

#include <QHostAddress>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <string>

namespace server {

namespace {

constexpr const char* kServer = "SERVER";
constexpr const char* kServicePrefix = "SERVICE_";

std::string serviceSectionName(std::uint32_t n) { return kServicePrefix + std::to_string(n); }

// Both names go through the INI reader's own folding, so that there is no second rule here for
// when two names are equal.
bool sameName(std::string_view a, std::string_view b)
{
    return platform::IniFile::foldName(a) == platform::IniFile::foldName(b);
}

// The keys a section is read for, and how the user is told what they are.
struct SectionKeys {
    std::vector<const char*> names;
    const char* told;
};
// These lists must agree with the keys that readServer and readServices ask for: a key read there
// but absent here would be reported as unknown although it was used.
const SectionKeys kServerKeys{{"PORT", "ADDR", "SHOW", "CLIENT_SILENCE_MS", "CLIENT_STALL_MS"},
                              "в [SERVER] читаются PORT, ADDR, SHOW, CLIENT_SILENCE_MS и CLIENT_STALL_MS"};
const SectionKeys kServiceKeys{{"DRIVER", "PORT"}, "в [SERVICE_n] читаются DRIVER и PORT"};

// The keys of a section the server reads; none for one it does not read.
const SectionKeys* keysOf(std::string_view section)
{
    if (sameName(section, kServer))
        return &kServerKeys;
    // SERVICE_1 up to the number kMaxServices are recognised; SERVICE_0 or a number past the limit
    // gets nullptr and is reported as a section that is not read.
    for (std::uint32_t n = 1; n <= kMaxServices; ++n)
        if (sameName(section, serviceSectionName(n)))
            return &kServiceKeys;
    return nullptr;
}

// A whole decimal number (a leading + allowed), as the channel of a PORT is read.
std::optional<std::int64_t> decimal(std::string_view text)
{
    // from_chars does not accept a leading plus, so it is taken off first: "+5" gives 5, while a
    // lone "+" becomes empty and gives none.
    if (text.starts_with('+'))
        text.remove_prefix(1);
    std::int64_t number = 0;
    // The end must be reached too, or "12abc" would pass as 12. A number too large for 64 bits
    // comes back as an error and gives none.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return number;
}

// Dotted decimal IPv4 of four numbers 0 to 255 without leading zeros, or an IPv6 address: the
// forms of another reading (127.1, 0x7f.0.0.1, 2130706433) would name an address nobody meant.
bool isIpAddress(const std::string& text)
{
    // A colon cannot occur in dotted IPv4, so it decides which form is checked. Qt parses the IPv6
    // text, and the protocol test refuses what it could not read as IPv6.
    if (text.find(':') != std::string::npos) {
        const QHostAddress address(QString::fromStdString(text));
        return address.protocol() == QAbstractSocket::IPv6Protocol;
    }
    std::size_t parts = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = text.find('.', start);
        // At the last part dot is npos, and the huge count that results is cut by substr to the
        // rest of the text.
        const std::string_view part = std::string_view(text).substr(start, dot - start);
        const bool digits = !part.empty() && part.size() <= 3 &&
                            std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!digits || (part.size() > 1 && part.front() == '0') || std::stoi(std::string(part)) > 255)
            return false;
        ++parts;
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    // "127.1" has two valid parts and is refused only here.
    return parts == 4;
}

// One reading of the file: every line it tells starts with the file's path.
class Reading {
public:
    // Keeps references to both, so the file object and the config must live as long as the
    // Reading.
    Reading(const platform::IniFile& ini, ServerConfig& config) : m_ini(ini), m_config(config) {}

    // Section, key and value pass through PrintableText because they can be arbitrary text from
    // the file.
    std::string at(std::string_view section, std::string_view key, std::string_view value) const
    {
        return m_ini.path() + ": [" + platform::PrintableText(section) + "] " + platform::PrintableText(key) + "=" +
               platform::PrintableText(value);
    }
    void tell(std::string line) { m_config.Faults.push_back(std::move(line)); }

    // The value of a [SERVER] key when it is a whole number from min to max; else none, refused
    // then holding the text of a key that is there.
    std::optional<std::int64_t> number(const char* key, std::int64_t min, std::int64_t max, std::string& refused)
    {
        // The text is looked up before the number so that an absent key, which is no fault, can be
        // told from a malformed one. For an absent key refused stays as it was.
        const std::optional<std::string> text = m_ini.find(kServer, key);
        if (!text)
            return std::nullopt;
        const std::optional<std::int32_t> value = m_ini.findInteger(kServer, key);
        // PORT=70000 is a valid integer but exceeds 65535, so it ends up in refused just as
        // PORT=abc does.
        if (value && *value >= min && *value <= max)
            return *value;
        refused = *text;
        return std::nullopt;
    }

    void readServer()
    {
        ServerSettings& s = m_config.Server;
        // Shared by the keys below. Each message uses it only when its key exists, and in that
        // case number() has just filled it.
        std::string refused;
        // A bad PORT or ADDR goes into a fault field of its own and not into Faults. Server keeps
        // the default for it, so a caller must look at the fault field to learn that the file's
        // value was refused.
        if (const auto port = number("PORT", 1, 65535, refused))
            s.Port = static_cast<std::uint16_t>(*port);
        else if (m_ini.valueExists(kServer, "PORT"))
            m_config.PortFault = at(kServer, "PORT", refused) + ": не номер порта (от 1 до 65535)";

        if (const std::optional<std::string> addr = m_ini.find(kServer, "ADDR")) {
            if (isIpAddress(*addr))
                s.Addr = *addr;
            else
                m_config.AddrFault =
                    at(kServer, "ADDR", *addr) +
                    ": не IP-адрес (IPv4 из четырёх чисел от 0 до 255: 127.0.0.1 — только этот компьютер, "
                    "0.0.0.0 — все его сети; или IPv6, например ::1; имя вроде localhost не берётся)";
        }

        if (const auto show = number("SHOW", 0, 1, refused))
            s.Show = *show == 1;
        else if (m_ini.valueExists(kServer, "SHOW"))
            tell(at(kServer, "SHOW", refused) + ": не 0 и не 1 (1 открывает окно из меню значка, 0 нет); взято 0");

        readMilliseconds("CLIENT_SILENCE_MS", kMinClientSilenceMs, s.ClientSilenceMs,
                         " (монитор спрашивает не чаще раза в секунду)");
        readMilliseconds("CLIENT_STALL_MS", 1, s.ClientStallMs, "");
        // Must come after the reads above only for the order of the messages; it looks at which
        // keys exist, not at what was read.
        tellDefaultsTaken();
    }

    // ms arrives holding the default and is overwritten only by a value in range, so the message
    // can name it as the value taken.
    void readMilliseconds(const char* key, std::uint32_t min, std::uint32_t& ms, const char* why)
    {
        std::string refused;
        if (const auto value = number(key, min, kMaxClientTimeMs, refused))
            ms = static_cast<std::uint32_t>(*value);
        else if (m_ini.valueExists(kServer, key))
            tell(at(kServer, key, refused) + ": не число миллисекунд от " + std::to_string(min) + " до " +
                 std::to_string(kMaxClientTimeMs) + why + "; взято " + std::to_string(ms));
    }

    // Once a reading, in one line: the admin sees what the server runs on without being told.
    void tellDefaultsTaken()
    {
        // A fresh object supplies the defaults, since m_config.Server may already hold values from
        // the file.
        const ServerSettings d;
        const std::pair<const char*, std::string> defaults[] = {
            {"PORT", std::to_string(d.Port)},
            {"ADDR", d.Addr},
            {"SHOW", d.Show ? "1" : "0"},
            {"CLIENT_SILENCE_MS", std::to_string(d.ClientSilenceMs)},
            {"CLIENT_STALL_MS", std::to_string(d.ClientStallMs)},
        };
        std::string missing, taken;
        // A key that is present but refused is not listed, having had its own message. With only
        // PORT and ADDR in the file, the line names SHOW and the two client times.
        for (const auto& [key, value] : defaults) {
            if (m_ini.valueExists(kServer, key))
                continue;
            missing += (missing.empty() ? "" : ", ") + std::string(key);
            taken += (taken.empty() ? "" : ", ") + std::string(key) + "=" + value;
        }
        if (missing.empty())
            return;
        tell(m_ini.path() + ": " +
             (m_ini.sectionExists(kServer) ? "в [SERVER] нет " + missing : std::string("нет раздела [SERVER]")) +
             "; взято " + taken);
    }

    void readServices()
    {
        // Gaps are allowed: with sections 1 and 3 alone, two services result, and they keep the
        // numbers 1 and 3.
        for (std::uint32_t n = 1; n <= kMaxServices; ++n) {
            const std::string name = serviceSectionName(n);
            if (!m_ini.sectionExists(name))
                continue;
            // An absent key reads as empty text, so a missing DRIVER is reported like an unknown
            // one, and a missing PORT like an empty one.
            const std::string driver = m_ini.readString(name, "DRIVER", "");
            std::string port = m_ini.readString(name, "PORT", "");
            const auto kind = ServiceKindOfDriver(driver);
            if (!kind) {
                tell(at(name, "DRIVER", driver) +
                     ": нет такого вида сервиса (CC_QEL, PCAN_QEL или SERIAL_JOM16, буквы как здесь); раздел "
                     "пропущен");
                continue;
            }
            if (port.empty()) {
                tell(at(name, "PORT", port) + ": пусто; раздел пропущен");
                continue;
            }
            if (*kind == ServiceKind::PcanChannel) {
                // By its declaration PcanChannelOfPort keeps 8 bits of the number, where 300 would
                // turn into channel 44. A number outside 1 to 255 is therefore replaced here by
                // the default, and the service is kept. For the other kinds the port text is
                // passed on unchecked.
                const std::optional<std::int64_t> channel = decimal(port);
                if (!channel || *channel < 1 || *channel > 255) {
                    tell(at(name, "PORT", port) + ": не номер канала PCANBasic (десятичное число от 1 до 255); взят " +
                         std::to_string(kDefaultPcanChannel));
                    port = std::to_string(kDefaultPcanChannel);
                }
            }
            m_config.Services.push_back({n, *kind, port});
        }
        // Also reached when sections exist but each was skipped, so this line can follow their own
        // messages.
        if (m_config.Services.empty())
            tell("Ни одного сервиса: в " + m_ini.path() + " нет раздела [SERVICE_1]…[SERVICE_" +
                 std::to_string(kMaxServices) + "] с DRIVER и PORT; данных от шин не будет");
    }

    // What the server does not read: sections and keys of other names, and what the first-match
    // rule passes over in the sections it reads (a later block of a section, a key given twice).
    void tellUnread()
    {
        for (const std::string& section : m_ini.readSections()) {
            // An unknown section is reported once as a whole, and its keys are not gone through.
            const SectionKeys* keys = keysOf(section);
            if (!keys) {
                tell(m_ini.path() + ": [" + platform::PrintableText(section) +
                     "]: не читается, читаются разделы [SERVER] и " + "[SERVICE_1]…[SERVICE_" +
                     std::to_string(kMaxServices) + "]; раздел пропущен");
                continue;
            }
            for (const auto& entry : m_ini.readSectionValues(section)) {
                const std::string& key = entry.first;
                if (std::none_of(keys->names.begin(), keys->names.end(),
                                 [&key](const char* known) { return sameName(key, known); }))
                    tell(at(section, key, entry.second) + ": нет такого ключа (" + keys->told + "); не взят");
            }
        }
        for (const platform::IniFile::UnreadKey& unread : m_ini.unreadKeys()) {
            // Keys of an unknown section are left out, because the loop above has already reported
            // that section.
            if (!keysOf(unread.section))
                continue;
            const std::string where = at(unread.section, unread.key, unread.value) + " (строка " +
                                      std::to_string(unread.line) + "): не читается, ";
            // Two cases with different advice: the key stands in a repeated block of its section,
            // or it is repeated within the block that is read. Both messages give the line that
            // counts.
            if (unread.laterBlock)
                tell(where + "раздел [" + platform::PrintableText(unread.section) + "] уже был в строке " +
                     std::to_string(unread.readLine) + ", и читается только он");
            else
                tell(where + platform::PrintableText(unread.key) + " уже задан в строке " +
                     std::to_string(unread.readLine));
        }
    }

private:
    const platform::IniFile& m_ini;
    ServerConfig& m_config;
};

std::string fileFault(const std::string& path, int error)
{
    // A missing file gets a text saying where it is looked for; other errors show the system's
    // reason.
    if (error == ENOENT)
        return "no INI file " + path + " (it is looked for beside the program, with its name)";
    return "the INI file " + path + " cannot be read: " + std::strerror(error);
}

} // namespace

std::optional<ServiceKind> ServiceKindOfDriver(std::string_view driver)
{
    // The comparison is exact, unlike that of section and key names: "cc_qel" gives none, and the
    // section is then skipped.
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
    // Without a readable file the defaults stay and FileFault alone is set, so the user is not
    // also told of missing keys and services.
    if (!ini.loaded()) {
        config.FileFault = fileFault(ini.path(), ini.readError());
        return config;
    }
    Reading reading(ini, config);
    reading.readServer();
    reading.readServices();
    reading.tellUnread();
    return config;
}

ServerConfig ReadServerConfig(const std::string& path) { return ReadServerConfig(platform::IniFile(path)); }

std::string ProgramIniPath(const std::string& programPath)
{
    // stem() takes off only the last extension: "/opt/app/server.bin" gives "/opt/app/server.ini",
    // and "a.b.c" gives "a.b.ini". A program path without a directory gives a relative name.
    std::filesystem::path p(programPath);
    return (p.parent_path() / p.stem()).string() + ".ini";
}

} // namespace server
