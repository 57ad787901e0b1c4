// Drives QelServer with N simulated buses at a frame rate and M clients, then prints the frames
// per second handled, the latest values lost (a client's last value of a key that is not the
// last one its device sent) and QelServer's share of one core.
#include "testsupport/ChildProgram.h"
#include "testsupport/EventWait.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestPorts.h"
#include "qel/model/Qel_common.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QProcess>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using testsupport::busName;
using testsupport::freePort;

// User plus system time of a process (or of one of its threads), in seconds.
double cpuSeconds(qint64 pid, qint64 tid = 0)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + (tid ? "/task/" + std::to_string(tid) : std::string()) +
                       "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14)
            utime = std::stoull(field);
        if (i == 15)
            stime = std::stoull(field);
    }
    return double(utime + stime) / double(::sysconf(_SC_CLK_TCK));
}

// CPU seconds of a process's threads by thread name.
std::map<std::string, double> threadCpuSeconds(qint64 pid)
{
    std::map<std::string, double> byName;
    const std::string taskDir = "/proc/" + std::to_string(pid) + "/task";
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator(taskDir, ec)) {
        std::ifstream commFile(task.path() / "comm");
        std::string comm;
        std::getline(commFile, comm);
        byName[comm] += cpuSeconds(pid, std::stoll(task.path().filename().string()));
    }
    return byName;
}

void pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

// A monitor-like client: sends the control record every period and keeps the latest values.
class Client {
public:
    bool connect(quint16 port)
    {
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        if (!m_socket.waitForConnected(3000))
            return false;
        QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] { take(); });
        return true;
    }
    void request()
    {
        const auto b = qel::encodeQelMsg(qel::QEL_CONTROL_MSG);
        m_socket.write(reinterpret_cast<const char*>(b.data()), 8);
    }
    const std::map<std::uint32_t, std::uint32_t>& latest() const { return m_latest; }
    std::uint64_t records() const { return m_records; }

private:
    void take()
    {
        m_buffer += m_socket.readAll();
        const qsizetype whole = m_buffer.size() / 8 * 8;
        const auto* p = reinterpret_cast<const std::uint8_t*>(m_buffer.constData());
        for (const auto& m : qel::decodeQelMsgs(std::span(p, static_cast<std::size_t>(whole)))) {
            m_latest[m.Key] = m.Value;
            ++m_records;
        }
        m_buffer.remove(0, whole);
    }
    QTcpSocket m_socket;
    QByteArray m_buffer;
    std::map<std::uint32_t, std::uint32_t> m_latest;
    std::uint64_t m_records = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("qt.canbus*=false"));
    QCommandLineParser parser;
    parser.setApplicationDescription("QelServer benchmark: N simulated buses into QelServer with M clients.");
    parser.addHelpOption();
    const QCommandLineOption buses("buses", "Simulated buses, one service each (1..9, default 9).", "n", "9");
    const QCommandLineOption rate("rate", "Frames per second on each bus (default 9000).", "n", "9000");
    const QCommandLineOption clients("clients", "Clients (default 8).", "n", "8");
    const QCommandLineOption seconds("seconds", "Seconds the buses run (default 10).", "s", "10");
    const QCommandLineOption devices("devices", "Devices per bus (default 10).", "n", "10");
    const QCommandLineOption params("params", "Parameters per device (default 10).", "n", "10");
    const QCommandLineOption period("request-ms", "Period of every client's request (default 100).", "ms", "100");
    parser.addOptions({buses, rate, clients, seconds, devices, params, period});
    parser.process(app);
    const int nBuses = std::clamp(parser.value(buses).toInt(), 1, 9);
    const double busRate = parser.value(rate).toDouble();
    const int nClients = std::max(1, parser.value(clients).toInt());
    const double runSeconds = std::max(1.0, parser.value(seconds).toDouble());
    const int nDevices = std::clamp(parser.value(devices).toInt(), 1, 200);
    const int nParams = std::max(1, parser.value(params).toInt());
    const int requestMs = std::max(10, parser.value(period).toInt());

    const testsupport::TempDir dir("qelserver-bench");
    testsupport::placeProgram(QELSERVER_BIN, dir.path().string());
    const QProcessEnvironment env = testsupport::childEnvironment(dir.path().string());

    const quint16 serverPort = freePort();
    std::string ini = "[SERVER]\r\nPORT=" + std::to_string(serverPort) + "\r\n";
    QString deviceList;
    for (int d = 1; d <= nDevices; ++d)
        deviceList += (d > 1 ? "," : "") + QString::number(d);
    std::vector<std::unique_ptr<testsupport::ChildProgram>> sims;
    for (int b = 0; b < nBuses; ++b) {
        const quint16 hub = freePort();
        ini += "[SERVICE_" + std::to_string(b + 1) + "]\r\nDRIVER=CC_QEL\r\nPORT=" + busName(hub) + "\r\n";
        auto sim = std::make_unique<testsupport::ChildProgram>();
        if (!sim->start(QStringLiteral(MACHINEBUS_SIM_BIN),
                        {"--bus", QString::fromStdString(busName(hub)), "--devices", deviceList, "--params",
                         QString::number(nParams), "--rate", QString::number(busRate), "--quiet", "--duration", "0"},
                        env)) {
            std::fprintf(stderr, "bench: a simulator did not start\n");
            return 1;
        }
        sims.push_back(std::move(sim));
    }
    for (auto& sim : sims)
        if (!sim->waitForOutput("\n", 5000)) {
            std::fprintf(stderr, "bench: a simulator did not start\n");
            return 1;
        }
    dir.write("QelServer.ini", ini);

    testsupport::ChildProgram server;
    server.start(QString::fromStdString(dir.file("QelServer")), {}, env, QProcess::ForwardedChannels);
    const qint64 serverPid = server.process()->processId();
    std::vector<std::unique_ptr<Client>> all;
    for (int c = 0; c < nClients; ++c) {
        auto client = std::make_unique<Client>();
        if (!testsupport::waitFor([&] { return client->connect(serverPort); }, 10000)) {
            std::fprintf(stderr, "bench: QelServer does not answer\n");
            return 1;
        }
        all.push_back(std::move(client));
    }
    QTimer requests;
    QObject::connect(&requests, &QTimer::timeout, [&] {
        for (auto& c : all)
            c->request();
    });
    requests.start(requestMs);
    pump(1000);  // every service opened and cycling

    const double cpu0 = cpuSeconds(serverPid);
    const auto threads0 = threadCpuSeconds(serverPid);
    QElapsedTimer wall;
    wall.start();
    pump(static_cast<int>(runSeconds * 1000));
    const double cpu1 = cpuSeconds(serverPid);
    auto threads1 = threadCpuSeconds(serverPid);
    const double elapsedS = wall.nsecsElapsed() / 1e9;

    // Stop the buses, read what they sent last, and let the clients fetch the rest.
    std::map<std::uint32_t, std::uint32_t> lastSent;
    std::uint64_t framesSent = 0;
    double framesPerSecond = 0;
    for (int b = 0; b < nBuses; ++b) {
        QProcess& sim = *sims[b]->process();
        sim.terminate();
        sim.waitForFinished(10000);
        for (const QByteArray& line : sims[b]->output().split('\n')) {
            const QList<QByteArray> f = line.split(' ');
            if (f.size() >= 3 && f[0] == "SENT" && f[2].startsWith("seconds=")) {
                framesSent += f[1].toULongLong();
                framesPerSecond += f[1].toDouble() / std::max(0.001, f[2].mid(8).toDouble());
            }
            if (f.size() == 5 && f[0] == "LAST" && f[4].toUInt() > 0)  // keys never sent are no loss
                lastSent[qel::makeDataKey(0, b + 1, f[1].toUInt(), f[2].toUInt())] = f[3].toUInt();
        }
    }
    pump(1000);
    std::uint64_t lost = 0;
    std::uint64_t records = 0;
    for (auto& c : all) {
        records += c->records();
        for (const auto& [key, value] : lastSent) {
            const auto it = c->latest().find(key);
            if (it == c->latest().end() || it->second != value)
                ++lost;
        }
    }
    requests.stop();
    server.process()->terminate();
    server.process()->waitForFinished(10000);

    const double offered = nBuses * busRate;
    std::printf("buses %d x %.0f frames/s (offered %.0f frames/s), %d clients, %zu keys, %.1f s\n", nBuses, busRate,
                offered, nClients, lastSent.size(), runSeconds);
    std::printf("frames sent by the buses: %llu\n", static_cast<unsigned long long>(framesSent));
    std::printf("frames/s handled: %.0f (%.1f%% of offered)\n", framesPerSecond, 100.0 * framesPerSecond / offered);
    std::printf("records delivered to clients: %llu\n", static_cast<unsigned long long>(records));
    std::printf("latest values lost: %llu of %zu\n", static_cast<unsigned long long>(lost), lastSent.size() * all.size());
    std::printf("QelServer CPU: %.1f%% of one core over %.1f s\n", 100.0 * (cpu1 - cpu0) / elapsedS, elapsedS);
    // Threads that ended or began in between are left out of the split.
    double busThread = 0;
    double others = 0;
    for (const auto& [name, seconds] : threads1) {
        const auto before = threads0.find(name);
        const double used = seconds - (before == threads0.end() ? 0 : before->second);
        (name == "can-bus-io" ? busThread : others) += used;
    }
    std::printf("  of which the CAN bus thread (Qt plugin, frame parsing): %.1f%%, the rest (main thread, "
                "services): %.1f%%\n",
                100.0 * busThread / elapsedS, 100.0 * others / elapsedS);
    return lost == 0 ? 0 : 1;
}
