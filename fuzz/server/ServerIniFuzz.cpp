// QelServer's INI rule: any file gives settings in range and services numbered 1..9 in order, each
// of its own [SERVICE_n] with a port and a known driver, and a port it cannot use or no service at
// all is told.
#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/ScratchFiles.h"
#include "server/ServerConfig.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const platform::IniFile ini(fuzz::scratchFile("QelServer.ini", text));
    const server::ServerConfig config = server::ReadServerConfig(ini);
    const server::ServerSettings& settings = config.Server;
    fuzz::expect(settings.Port >= 1, "the port is in 1..65535");
    fuzz::expect(config.PortFault.empty() || settings.Port == server::kDefaultServerPort,
                 "a port it cannot use leaves the default");
    fuzz::expect(!settings.Addr.empty(), "the address is never empty");
    fuzz::expect(config.AddrFault.empty() || settings.Addr == server::kDefaultServerAddr,
                 "an address it cannot use leaves the default");
    fuzz::expect(settings.ClientSilenceMs >= server::kMinClientSilenceMs, "a monitor can meet the silence time");
    for (const std::string& line : config.Faults)
        fuzz::expect(line.find('\0') == std::string::npos, "no line is cut by a NUL");

    std::uint32_t previous = 0;
    fuzz::expect(!config.Services.empty() || !config.Faults.empty(), "no service at all is told");
    for (const server::ServiceSection& s : config.Services) {
        fuzz::expect(s.ServiceNo > previous && s.ServiceNo <= server::kMaxServices, "services are 1..9 in order");
        fuzz::expect(ini.sectionExists("SERVICE_" + std::to_string(s.ServiceNo)), "a service has its own section");
        fuzz::expect(!s.Port.empty(), "a service has a port");
        const std::string driver = ini.readString("SERVICE_" + std::to_string(s.ServiceNo), "DRIVER", "");
        fuzz::expect(server::ServiceKindOfDriver(driver) == s.Kind, "a service runs the driver its section names");
        previous = s.ServiceNo;
    }
    server::ProgramIniPath(text);
    return 0;
}
