/*
 * Starts programs as detached processes that outlive the QProcess object and this program. Power
 * off, restart and startProgram share one helper and differ in the program, its arguments and
 * whether it keeps our streams. Success means only that the process was started: its exit status
 * is not seen here, so a refusal by systemctl itself still counts as ok.
 */
#include "platform/system/HostSystem.h"

#include <QProcess>
#include <QStringList>

namespace platform {

namespace {

enum class Streams { Inherited, None };

SystemResult startDetached(const std::string& program, const std::vector<std::string>& args, Streams streams)
{
    QProcess process;
    process.setProgram(QString::fromStdString(program));
    QStringList arguments;
    for (const std::string& a : args)
        arguments << QString::fromStdString(a);
    process.setArguments(arguments);
    if (streams == Streams::None) {
        // With the null device as input, a program that reads gets the end of the file at once
        // instead of waiting on our terminal.
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
    }
    if (process.startDetached())
        return {};
    const QString why = process.errorString();
    // The program's name comes first, so that a caller can show the error as it is.
    return {program + ": " + (why.isEmpty() ? std::string("cannot be started") : why.toStdString())};
}

} // namespace

HostSystem::HostSystem(std::string systemctl) : m_systemctl(std::move(systemctl)) {}

// systemctl keeps our streams, so that a refusal (no permission, no systemd) shows in our log.
SystemResult HostSystem::powerOff() { return startDetached(m_systemctl, {"poweroff"}, Streams::Inherited); }

SystemResult HostSystem::restart() { return startDetached(m_systemctl, {"reboot"}, Streams::Inherited); }

SystemResult HostSystem::startProgram(const std::string& path, const std::vector<std::string>& args)
{
    return startDetached(path, args, Streams::None);
}

} // namespace platform
