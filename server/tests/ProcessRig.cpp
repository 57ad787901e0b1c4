#include "ProcessRig.h"

#include "ServerTestSupport.h"

#include <QCoreApplication>
#include <QThread>

#include <filesystem>
#include <fstream>

namespace servertest {

QProcessEnvironment testEnvironment(const std::string& runtimeDir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("CANBUS_PLUGIN", "virtualcan");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    if (!runtimeDir.empty())
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtimeDir));
    return env;
}

Simulator::Simulator(quint16 hubPort, QStringList extraArgs) : m_hubPort(hubPort), m_args(std::move(extraArgs)) {}
Simulator::~Simulator() { kill(); }

bool Simulator::start()
{
    m_output.clear();
    m_process = std::make_unique<QProcess>();
    m_process->setProcessEnvironment(testEnvironment({}));
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList args{"--bus", QString::fromStdString(busName(m_hubPort))};
    args += m_args;
    m_process->start(QStringLiteral(MACHINEBUS_SIM_BIN), args);
    return m_process->waitForStarted(5000) && waitForOutput("READY");
}

void Simulator::kill()
{
    if (!m_process)
        return;
    m_process->kill();
    m_process->waitForFinished(5000);
    m_output += m_process->readAllStandardOutput();
    m_process.reset();
}

bool Simulator::waitForOutput(const QByteArray& text, int timeoutMs)
{
    return waitFor([&] { return output().contains(text); }, timeoutMs);
}

QByteArray Simulator::output()
{
    if (m_process)
        m_output += m_process->readAllStandardOutput();
    return m_output;
}

ServerProcess::ServerProcess(const std::string& dir, const std::string& iniText, const std::string& runtimeDir)
    : m_dir(dir), m_runtimeDir(runtimeDir.empty() ? dir : runtimeDir)
{
    namespace fs = std::filesystem;
    const fs::path program = fs::path(dir) / "QelServer";
    std::error_code ec;
    fs::create_hard_link(QELSERVER_BIN, program, ec);
    if (ec)
        fs::copy_file(QELSERVER_BIN, program, fs::copy_options::overwrite_existing);
    if (!iniText.empty())
        std::ofstream((fs::path(dir) / "QelServer.ini").string(), std::ios::binary) << iniText;
}

ServerProcess::~ServerProcess() { terminate(); }

bool ServerProcess::start()
{
    m_process = std::make_unique<QProcess>();
    m_process->setProcessEnvironment(testEnvironment(m_runtimeDir));
    m_process->start(QString::fromStdString(m_dir + "/QelServer"), {});
    return m_process->waitForStarted(5000);
}

bool ServerProcess::running() const { return m_process && m_process->state() == QProcess::Running; }

bool ServerProcess::waitUntilListening(quint16 port, int timeoutMs)
{
    return waitFor(
        [&] {
            if (!running())
                return true;
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, port);
            return probe.waitForConnected(100);
        },
        timeoutMs) &&
           running();
}

int ServerProcess::waitForExit(int timeoutMs)
{
    if (!m_process)
        return -1;
    if (m_process->state() != QProcess::NotRunning && !m_process->waitForFinished(timeoutMs))
        return -1;
    return m_process->exitStatus() == QProcess::NormalExit ? m_process->exitCode() : -1;
}

void ServerProcess::terminate()
{
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return;
    m_process->terminate();
    if (!m_process->waitForFinished(10000))
        m_process->kill();
    m_process->waitForFinished(5000);
}

QByteArray ServerProcess::standardError() { return m_process ? m_process->readAllStandardError() : QByteArray(); }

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
    m_socket.waitForBytesWritten(1000);
}

QByteArray LinkClient::collect(int ms)
{
    QByteArray all;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (m_socket.bytesAvailable() || m_socket.waitForReadyRead(20))
            all += m_socket.readAll();
        if (m_socket.state() != QAbstractSocket::ConnectedState && !m_socket.bytesAvailable())
            break;
    }
    return all;
}

std::vector<qel::stc_qel_msg> LinkClient::request(int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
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
    std::string ini = "[SERVER]\r\nPORT=" + std::to_string(serverPort) + "\r\n";
    for (const auto& s : serviceSections)
        ini += s;
    return ini;
}

std::string canService(int n, quint16 hubPort)
{
    return "[SERVICE_" + std::to_string(n) + "]\r\nDRIVER=CC_QEL\r\nPORT=" + busName(hubPort) + "\r\n";
}

} // namespace servertest
