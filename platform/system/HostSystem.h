// The operating system behind SystemControl: systemctl for the power, QProcess for programs.
#pragma once

#include "platform/system/SystemControl.h"

namespace platform {

class HostSystem final : public SystemControl {
public:
    // systemctl: the program that powers off and reboots; tests name a stand-in that records.
    explicit HostSystem(std::string systemctl = "systemctl");

    SystemResult powerOff() override;
    SystemResult restart() override;
    SystemResult startProgram(const std::string& path, const std::vector<std::string>& args) override;

private:
    std::string m_systemctl;
};

} // namespace platform
