// The rest of the chain as real programs: the machine bus simulator hosting the virtual bus, and
// QelServer in a folder of its own with its INI file.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>

#include <memory>
#include <string>

namespace monitor::test {

quint16 freeTcpPort();
QProcessEnvironment chainEnvironment(const std::string& runtimeDir);

class SimulatorProcess {
public:
    SimulatorProcess(std::string bus, QStringList extraArgs = {});
    ~SimulatorProcess();
    bool start();
    // Everything it printed so far (READY, WRITE lines ...).
    QByteArray output();
    bool waitForOutput(const QByteArray& text, int timeoutMs);

private:
    std::string m_bus;
    QStringList m_args;
    std::unique_ptr<QProcess> m_process;
    QByteArray m_output;
};

class ServerProcess {
public:
    // The program is linked into dir, beside the INI file it reads there.
    ServerProcess(const std::string& dir, const std::string& iniText);
    ~ServerProcess();
    bool start();
    bool waitUntilListening(quint16 port, int timeoutMs);
    void kill();

private:
    std::string m_dir;
    std::unique_ptr<QProcess> m_process;
};

} // namespace monitor::test
