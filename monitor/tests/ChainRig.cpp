#include "monitor/tests/ChainRig.h"

#include "monitor/tests/TestApp.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <filesystem>
#include <fstream>

namespace monitor::test {

quint16 freeTcpPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

QProcessEnvironment chainEnvironment(const std::string& runtimeDir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("CANBUS_PLUGIN", "virtualcan");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtimeDir));
    return env;
}

SimulatorProcess::SimulatorProcess(std::string bus, QStringList extraArgs)
    : m_bus(std::move(bus)), m_args(std::move(extraArgs))
{
}

SimulatorProcess::~SimulatorProcess()
{
    if (m_process) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
}

bool SimulatorProcess::start()
{
    m_process = std::make_unique<QProcess>();
    m_process->setProcessEnvironment(chainEnvironment("/tmp"));
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->start(QStringLiteral(MACHINEBUS_SIM_BIN), QStringList{"--bus", QString::fromStdString(m_bus)} + m_args);
    return m_process->waitForStarted(5000) && waitForOutput("READY", 10000);
}

QByteArray SimulatorProcess::output()
{
    if (m_process)
        m_output += m_process->readAllStandardOutput();
    return m_output;
}

bool SimulatorProcess::waitForOutput(const QByteArray& text, int timeoutMs)
{
    return waitUntil([&] { return output().contains(text); }, timeoutMs);
}

ServerProcess::ServerProcess(const std::string& dir, const std::string& iniText) : m_dir(dir)
{
    namespace fs = std::filesystem;
    const fs::path program = fs::path(dir) / "QelServer";
    std::error_code ec;
    fs::create_hard_link(QELSERVER_BIN, program, ec);
    if (ec)
        fs::copy_file(QELSERVER_BIN, program, fs::copy_options::overwrite_existing);
    std::ofstream((fs::path(dir) / "QelServer.ini").string(), std::ios::binary) << iniText;
}

ServerProcess::~ServerProcess() { kill(); }

bool ServerProcess::start()
{
    m_process = std::make_unique<QProcess>();
    m_process->setProcessEnvironment(chainEnvironment(m_dir));
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->start(QString::fromStdString(m_dir + "/QelServer"), {});
    return m_process->waitForStarted(5000);
}

bool ServerProcess::waitUntilListening(quint16 port, int timeoutMs)
{
    return waitUntil(
        [&] {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, port);
            return probe.waitForConnected(100);
        },
        timeoutMs);
}

void ServerProcess::kill()
{
    if (!m_process)
        return;
    m_process->kill();
    m_process->waitForFinished(5000);
    m_process.reset();
}

} // namespace monitor::test
