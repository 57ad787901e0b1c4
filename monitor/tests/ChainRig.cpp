/*
 * Runs the simulator and the server as child processes and tells a test when each is ready. The
 * simulator is ready once its output contains READY, the server once its port accepts a
 * connection, which its caller waits for separately after start(). Both waits for simulator text
 * search only what output() returns, so forgetOutput() must come before the action whose reply is
 * awaited.
 */
#include "monitor/tests/ChainRig.h"

#include "monitor/testing/TestApp.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace monitor::test {

SimulatorProcess::SimulatorProcess(std::string bus, QStringList extraArgs)
    : m_bus(std::move(bus)), m_args(std::move(extraArgs))
{
}

bool SimulatorProcess::start()
{
    const QStringList args = QStringList{"--bus", QString::fromStdString(m_bus)} + m_args;
    return m_program.start(QStringLiteral(MACHINEBUS_SIM_BIN), args, childEnvironment("/tmp")) &&
           waitForOutput("READY", 10000);
}

QByteArray SimulatorProcess::output() { return m_program.output().mid(m_forgotten); }

// Only the length is kept, and output() skips that many bytes.
void SimulatorProcess::forgetOutput() { m_forgotten = m_program.output().size(); }

bool SimulatorProcess::waitForOutput(const QByteArray& text, int timeoutMs)
{
    return waitFor([&] { return output().contains(text); }, timeoutMs);
}

bool SimulatorProcess::waitForOutputHere(const QByteArray& text, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!output().contains(text)) {
        if (deadline.hasExpired() || !m_program.process())
            return false;
        // At least 1 ms, as the deadline may pass after the check above.
        m_program.process()->waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
    }
    return true;
}

ServerProcess::ServerProcess(const std::string& dir, const std::string& iniText) : m_dir(dir)
{
    testsupport::placeProgram(QELSERVER_BIN, dir);
    // The temporary stream closes with this statement, so the file is complete before start().
    std::ofstream((std::filesystem::path(dir) / "QelServer.ini").string(), std::ios::binary) << iniText;
}

bool ServerProcess::start()
{
    return m_program.start(QString::fromStdString(m_dir + "/QelServer"), {}, childEnvironment(m_dir));
}

bool ServerProcess::waitUntilListening(quint16 port, int timeoutMs)
{
    return waitFor([&] { return testsupport::acceptsConnections(port); }, timeoutMs);
}

void ServerProcess::kill() { m_program.kill(); }

} // namespace monitor::test
