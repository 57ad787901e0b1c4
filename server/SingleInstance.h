// The rule of one QelServer per TCP port.
#pragma once

#include "platform/sync/NamedMutex.h"

#include <memory>
#include <string>

namespace server {

inline constexpr const char* kAlreadyRunningText = "Сервер с таким номером порта уже запущен";

struct InstanceCheck {
    enum class Result { Started, NoIniFile, NoPort, AlreadyRunning, LockFailed } result = Result::NoIniFile;
    std::unique_ptr<platform::NamedMutex> mutex; // held while the program runs
    std::string lockFailure;                     // LockFailed: the lock file and the system's reason
    std::string portFault;                       // NoPort: the [SERVER] PORT that holds no port number
};

// The mutex name is "QELСервер" and the [SERVER] PORT of iniPath in decimal; a PORT that holds no
// port number has no instance to check.
InstanceCheck CheckSingleInstance(const std::string& iniPath);

} // namespace server
