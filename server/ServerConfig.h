// What QelServer reads from its INI file: the server's own settings and the rule that turns
// [SERVICE_n] sections into services.
#pragma once

#include "platform/ini/IniFile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

inline constexpr std::uint16_t kDefaultServerPort = 61000;
inline constexpr const char* kDefaultServerAddr = "127.0.0.1";
inline constexpr std::uint32_t kMaxServices = 9;
// The PCANBasic channel of a [SERVICE_n] PORT that names none: the first USB channel.
inline constexpr std::uint32_t kDefaultPcanChannel = 81;
// A monitor asks every second at the most often it is set to: three of its requests missed mean it
// is gone, and a shorter silence would drop every monitor.
inline constexpr std::uint32_t kMinClientSilenceMs = 3000;
// The longest time the 32-bit millisecond clock measures without wrapping into a shorter one.
inline constexpr std::uint32_t kMaxClientTimeMs = 2147483647;

struct ServerSettings {
    std::uint16_t Port = kDefaultServerPort;
    bool Show = false;
    // The address the server listens on; 0.0.0.0 for every interface.
    std::string Addr = kDefaultServerAddr;
    // A connection whose client sent nothing for this long is closed: a monitor sends a block every
    // request period (5 s by default), so three of them missed mean it is gone.
    std::uint32_t ClientSilenceMs = 15000;
    // A connection whose client took none of a reply for this long is closed. The system shows
    // what a client took only when it acknowledges it, in steps of about half the client's
    // receive buffer (64 KiB with the default buffer): a reader of 10 KiB/s shows its progress
    // every 6 to 13 s, and is no stalled one.
    std::uint32_t ClientStallMs = 30000;
};

enum class ServiceKind { CanNetwork, PcanChannel, SerialJom16 };

// "CC_QEL", "PCAN_QEL", "SERIAL_JOM16", compared exactly, case included.
std::optional<ServiceKind> ServiceKindOfDriver(std::string_view driver);

struct ServiceSection {
    std::uint32_t ServiceNo = 0; // the n of [SERVICE_n]
    ServiceKind Kind = ServiceKind::CanNetwork;
    std::string Port;
    friend bool operator==(const ServiceSection&, const ServiceSection&) = default;
};

// What the server takes from its INI file, and what of the file it cannot use as written. Every
// line names the file, and the section, the key and the value it is about, with what is allowed.
struct ServerConfig {
    // [SERVER] PORT, SHOW, ADDR, CLIENT_SILENCE_MS, CLIENT_STALL_MS; a value that cannot be used
    // gives the key's default.
    ServerSettings Server;
    // Every [SERVICE_n] of n = 1 to 9 there is, in the order of n: a service's number is part of
    // its data keys, so a section stands for its own number whether or not those below it exist.
    std::vector<ServiceSection> Services;
    // The file cannot be read (missing, a folder, no right to it), with the system's reason: no
    // server starts from it. Empty when it was read.
    std::string FileFault;
    // The line that says [SERVER] PORT holds no port number, so that the server has nowhere to
    // listen and its start ends (Server.Port then holds the default); empty when the port can be used.
    std::string PortFault;
    // The same for a [SERVER] ADDR that holds no IP address (Server.Addr then holds the default).
    std::string AddrFault;
    // A line for each value the server passes over or replaces by its default, for each default it
    // takes for a missing key, for each section and key it does not read; a line when no section
    // makes a service.
    std::vector<std::string> Faults;
};

// The file at path, read once.
ServerConfig ReadServerConfig(const std::string& path);
ServerConfig ReadServerConfig(const platform::IniFile& ini);

// The INI file of a program: its own folder and name with ".ini".
std::string ProgramIniPath(const std::string& programPath);

} // namespace server
