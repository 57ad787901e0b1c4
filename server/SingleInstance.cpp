/*
 * Turns the reading of the configuration into a start-up verdict. Faults in the file or port end
 * the check before a lock is tried, so the lock passed in changes only for a valid port.
 */
#include "server/SingleInstance.h"

namespace server {

InstanceLock::Result InstanceLock::Take(std::uint16_t port)
{
    m_failure.clear();
    if (m_mutex && m_port == port)
        return Result::Taken;
    std::unique_ptr<platform::NamedMutex> mutex =
        platform::NamedMutex::tryAcquire("QELСервер" + std::to_string(port), &m_failure);
    // Null stands for both outcomes; only text in m_failure tells a system error from a lock held
    // elsewhere, hence the clearing above.
    if (!mutex)
        return m_failure.empty() ? Result::AlreadyRunning : Result::Failed;
    m_mutex = std::move(mutex);
    m_port = port;
    return Result::Taken;
}

const std::string& InstanceLock::FilePath() const
{
    // Static, so the reference returned without a lock outlives the call.
    static const std::string none;
    return m_mutex ? m_mutex->filePath() : none;
}

InstanceCheck CheckSingleInstance(const ServerConfig& config, InstanceLock& lock)
{
    InstanceCheck check;
    if (!config.FileFault.empty()) {
        // The result stays at its default, NoIniFile.
        check.fault = config.FileFault;
        return check;
    }
    if (!config.PortFault.empty()) {
        check.result = InstanceCheck::Result::NoPort;
        check.fault = config.PortFault + "; сервер не запущен";
        return check;
    }
    switch (lock.Take(config.Server.Port)) {
    case InstanceLock::Result::Taken: check.result = InstanceCheck::Result::Started; break;
    case InstanceLock::Result::AlreadyRunning: check.result = InstanceCheck::Result::AlreadyRunning; break;
    case InstanceLock::Result::Failed:
        check.result = InstanceCheck::Result::LockFailed;
        check.fault = "cannot take the one-instance lock " + lock.Failure();
        break;
    }
    return check;
}

} // namespace server
