#include "server/SingleInstance.h"

#include "platform/ini/IniFile.h"
#include "server/ServerConfig.h"

#include <filesystem>

namespace server {

InstanceCheck CheckSingleInstance(const std::string& iniPath)
{
    InstanceCheck check;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(iniPath, ec))
        return check;
    const platform::IniFile ini(iniPath);
    const ServerConfig config = ReadServerConfig(ini);
    if (!config.PortFault.empty()) {
        check.result = InstanceCheck::Result::NoPort;
        check.portFault = config.PortFault;
        return check;
    }
    check.mutex =
        platform::NamedMutex::tryAcquire("QELСервер" + std::to_string(config.Server.Port), &check.lockFailure);
    if (check.mutex)
        check.result = InstanceCheck::Result::Started;
    else
        check.result =
            check.lockFailure.empty() ? InstanceCheck::Result::AlreadyRunning : InstanceCheck::Result::LockFailed;
    return check;
}

} // namespace server
