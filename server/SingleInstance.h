// The rule of one QelServer per TCP port.
#pragma once

#include "platform/sync/NamedMutex.h"
#include "server/ServerConfig.h"

#include <cstdint>
#include <memory>
#include <string>

namespace server {

inline constexpr const char* kAlreadyRunningText = "Сервер с таким номером порта уже запущен";

// The lock of the port a server listens on, held while it runs. Its name is "QELСервер" and the
// [SERVER] PORT in decimal.
class InstanceLock {
public:
    enum class Result { Taken, AlreadyRunning, Failed };
    // Keeps the lock when it is the port's already; otherwise the port's lock, and the one held
    // before goes only once that is taken.
    Result Take(std::uint16_t port);
    bool Held() const { return m_mutex != nullptr; }
    std::uint16_t Port() const { return m_port; }
    const std::string& FilePath() const;
    // Failed: the lock file and the system's reason.
    const std::string& Failure() const { return m_failure; }

private:
    std::unique_ptr<platform::NamedMutex> m_mutex;
    std::uint16_t m_port = 0;
    std::string m_failure;
};

struct InstanceCheck {
    enum class Result { Started, NoIniFile, NoPort, AlreadyRunning, LockFailed } result = Result::NoIniFile;
    // What the user is told when the program ends: the file that cannot be read, the [SERVER] PORT
    // that holds no port number, or the lock that cannot be made; empty for Started and AlreadyRunning.
    std::string fault;
};

// A start of the program from its reading of the INI file: the lock of its [SERVER] PORT taken; a
// PORT that holds no port number has no instance to check.
InstanceCheck CheckSingleInstance(const ServerConfig& config, InstanceLock& lock);

} // namespace server
