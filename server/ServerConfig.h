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

// What the server takes from its INI file, and what of the file it cannot use as written.
struct ServerConfig {
    // [SERVER] PORT, SHOW, ADDR, CLIENT_SILENCE_MS, CLIENT_STALL_MS; a value that cannot be used
    // gives the key's default.
    ServerSettings Server;
    // Every [SERVICE_n] of n = 1 to 9 there is, in the order of n: a service's number is part of
    // its data keys, so a section stands for its own number whether or not those below it exist.
    std::vector<ServiceSection> Services;
    // The line that says [SERVER] PORT holds no port number, so that the server has nowhere to
    // listen and its start ends (Server.Port then holds the default); empty when the port can be used.
    std::string PortFault;
    // A line for each value the server passes over or replaces by its default, naming the section,
    // the key and the value; a line when no section makes a service.
    std::vector<std::string> Faults;
};

ServerConfig ReadServerConfig(const platform::IniFile& ini);

// The INI file of a program: its own folder and name with ".ini".
std::string ProgramIniPath(const std::string& programPath);

} // namespace server
