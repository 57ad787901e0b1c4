// The rule of one QelServer per TCP port.
#pragma once

#include "platform/sync/NamedMutex.h"

#include <memory>
#include <string>

namespace server {

inline constexpr const char* kAlreadyRunningText = "Сервер с таким номером порта уже запущен";

struct InstanceCheck {
    enum class Result { Started, NoIniFile, AlreadyRunning } result = Result::NoIniFile;
    std::unique_ptr<platform::NamedMutex> mutex; // held while the program runs
};

// The mutex name is "QELСервер" and the [SERVER] PORT of iniPath in decimal.
InstanceCheck CheckSingleInstance(const std::string& iniPath);

} // namespace server
