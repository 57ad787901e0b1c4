/*
 * Drives real child programs for tests and talks to the server over its data link. A test starts a
 * simulator on a bus name made from a port, builds INI text naming the same bus, starts the server
 * in the folder holding that text, waits for its port and exchanges records through a blocking
 * loopback socket. Starts and waits report failure as false, -1 or an empty result, so the caller
 * has to check them. Destroying a Simulator or ServerProcess ends its child.
 */
#include "ProcessRig.h"

#include "testsupport/EventWait.h"
#include "testsupport/TestPorts.h"

#include <chrono>

#include <signal.h>

namespace servertest {

using testsupport::busName;
using testsupport::waitFor;

Simulator::Simulator(quint16 hubPort, QStringList extraArgs) : m_hubPort(hubPort), m_args(std::move(extraArgs)) {}
Simulator::~Simulator() { kill(); }

bool Simulator::start()
{
    const QStringList args = QStringList{"--bus", QString::fromStdString(busName(m_hubPort))} + m_args;
    // READY is waited for only after a successful start, so true means that the simulator has
    // reported itself ready, not merely that it was launched.
    return m_program.start(QStringLiteral(MACHINEBUS_SIM_BIN), args, testsupport::childEnvironment()) &&
           waitForOutput("READY");
}

void Simulator::kill() { m_program.kill(); }

bool Simulator::waitForOutput(const QByteArray& text, int timeoutMs)
{
    return m_program.waitForOutput(text, timeoutMs);
}

QByteArray Simulator::output() { return m_program.output(); }

bool XDisplay::start()
{
    // Xvfb picks the number itself and writes it to the descriptor given: no race with another
    // display starting beside it.
    if (!m_program.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "640x480x24"},
                         QProcessEnvironment::systemEnvironment(), QProcess::SeparateChannels) ||
        !waitFor([this] { return m_program.output().endsWith('\n'); }, 10000))
        return false;
    // The wait for the line end keeps half a number from being read: "99\n" is trimmed and becomes
    // ":99".
    m_name = QStringLiteral(":") + QString::fromLatin1(m_program.output().trimmed());
    return true;
}

// m_runtimeDir can fall back to m_dir because the class declares m_dir first, and members are
// initialised in that order.
ServerProcess::ServerProcess(const testsupport::TempDir& dir, const std::string& iniText, const std::string& runtimeDir)
    : m_dir(dir.path().string()), m_runtimeDir(runtimeDir.empty() ? m_dir : runtimeDir)
{
    testsupport::placeProgram(QELSERVER_BIN, m_dir);
    if (!iniText.empty())
        dir.write("QelServer.ini", iniText);
}

ServerProcess::~ServerProcess() { terminate(); }

bool ServerProcess::start(const QStringList& args, const QStringList& unset)
{
    QProcessEnvironment environment = testsupport::childEnvironment(m_runtimeDir);
    for (const QString& name : unset)
        environment.remove(name);
    // Inserted after the removals, so a variable given through setVariable reaches the server even
    // when unset names it.
    environment.insert(m_variables);
    const QString program = QString::fromStdString(m_dir + "/QelServer");
    // A launcher of {"a", "b"} runs a with the arguments b, the server's path and then args.
    if (!m_launcher.isEmpty())
        return m_program.start(m_launcher.front(), m_launcher.mid(1) + QStringList{program} + args, environment,
                               QProcess::SeparateChannels);
    return m_program.start(program, args, environment, QProcess::SeparateChannels);
}

bool ServerProcess::running() const { return m_program.running(); }

bool ServerProcess::waitUntilListening(quint16 port, int timeoutMs)
{
    // The server's end stops the polling early, and the last running() turns that case into false.
    return waitFor([&] { return !running() || testsupport::acceptsConnections(port); }, timeoutMs) && running();
}

int ServerProcess::waitForExit(int timeoutMs)
{
    QProcess* process = m_program.process();
    if (!process)
        return -1;
    // waitForFinished returns false for a process that has already ended, so the state is asked
    // first; otherwise a quick exit would give -1. An end by a signal gives -1 too, as it has no
    // exit code.
    if (process->state() != QProcess::NotRunning && !process->waitForFinished(timeoutMs))
        return -1;
    return process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
}

void ServerProcess::terminate()
{
    QProcess* process = m_program.process();
    if (!process || process->state() == QProcess::NotRunning)
        return;
    // SIGTERM gets ten seconds before SIGKILL follows; the last wait collects the killed process.
    process->terminate();
    if (!process->waitForFinished(10000))
        process->kill();
    process->waitForFinished(5000);
}

void ServerProcess::sendSignal(int signal)
{
    if (QProcess* process = m_program.process())
        ::kill(static_cast<pid_t>(process->processId()), signal);
}

QByteArray ServerProcess::standardError()
{
    QProcess* process = m_program.process();
    return process ? process->readAllStandardError() : QByteArray();
}

bool LinkClient::connectTo(quint16 port)
{
    m_socket.connectToHost(QHostAddress::LocalHost, port);
    return m_socket.waitForConnected(3000);
}

void LinkClient::send(const std::vector<qel::stc_qel_msg>& records)
{
    QByteArray bytes;
    for (const auto& r : records) {
        const auto b = qel::encodeQelMsg(r);
        bytes.append(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
    }
    sendRaw(bytes);
}

void LinkClient::sendRaw(const QByteArray& bytes)
{
    m_socket.write(bytes);
    // Without a running event loop the socket needs this wait to push its buffered bytes out.
    m_socket.waitForBytesWritten(1000);
}

QByteArray LinkClient::collect(int ms)
{
    QByteArray all;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (m_socket.bytesAvailable() || m_socket.waitForReadyRead(20))
            all += m_socket.readAll();
        // A closed link ends the collecting early, but only once its buffered bytes are taken.
        if (m_socket.state() != QAbstractSocket::ConnectedState && !m_socket.bytesAvailable())
            break;
    }
    return all;
}

std::vector<qel::stc_qel_msg> LinkClient::request(int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        // The record is sent anew in each round of 120 ms, about 25 times in the default 3000 ms,
        // until some bytes come back.
        send({qel::QEL_CONTROL_MSG});
        const QByteArray reply = collect(120);
        if (!reply.isEmpty()) {
            const auto* p = reinterpret_cast<const std::uint8_t*>(reply.constData());
            return qel::decodeQelMsgs(std::span(p, static_cast<std::size_t>(reply.size())));
        }
    }
    return {};
}

std::string serverIni(quint16 serverPort, const std::vector<std::string>& serviceSections)
{
    std::string ini = "[SERVER]\r\nPORT=" + std::to_string(serverPort) +
                      "\r\nADDR=127.0.0.1\r\nSHOW=0\r\nCLIENT_SILENCE_MS=15000\r\nCLIENT_STALL_MS=30000\r\n";
    // Sections are appended as they stand, so each must bring its own line breaks, as canService
    // does.
    for (const auto& s : serviceSections)
        ini += s;
    return ini;
}

std::string canService(int n, quint16 hubPort)
{
    return "[SERVICE_" + std::to_string(n) + "]\r\nDRIVER=CC_QEL\r\nPORT=" + busName(hubPort) + "\r\n";
}

} // namespace servertest
