// Drives QelServer with N simulated buses at a frame rate and M clients, then prints the frames
// per second QelServer received, the latest values lost (a client's last value of a key that is
// not the last one its device sent, for keys sent after the clients connected) and QelServer's
// share of one core.
//
// The devices are counters: a key's value is the number of frames of that key its device has
// sent, so the values the clients get tell how many frames QelServer received and passed on.
// A listener of the bench's own on every bus sees what the devices sent.
#include "platform/can/CanBus.h"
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
#include <functional>
#include <fstream>
#include <map>
#include <memory>
#include <set>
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

void pump(int ms, const std::function<void()>& each)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        each();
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

// The frames of the key it last saw, summed over the keys of one client's values.
std::uint64_t framesPassedOn(const std::map<std::uint32_t, std::uint32_t>& latest)
{
    std::uint64_t sum = 0;
    for (const auto& [key, value] : latest)
        sum += value;
    return sum;
}

// Hears one bus as QelServer does: every device frame, its key and its value.
class BusListener {
public:
    bool open(const std::string& busName, std::uint32_t serviceNo)
    {
        m_serviceNo = serviceNo;
        return m_bus.open(busName, testsupport::virtualBus(false));
    }
    void take()
    {
        m_frames.clear();
        m_bus.receiveMany(m_frames, 1u << 16, 1, std::chrono::microseconds(0));
        for (const platform::can::CanFrame& f : m_frames) {
            if (f.extended || f.remote || f.len < 6)
                continue;
            const std::uint32_t parameter = f.data[0] | (f.data[1] << 8);
            const auto key = qel::makeDataKey(0, m_serviceNo, f.id & 0xFF, parameter);
            m_last[key] = qel::getLe32(f.data.data() + 2);
            if (m_clientsConnected)
                m_sentSinceConnect.insert(key);
        }
    }
    void clientsConnected() { m_clientsConnected = true; }
    const std::map<std::uint32_t, std::uint32_t>& last() const { return m_last; }
    bool sentSinceConnect(std::uint32_t key) const { return m_sentSinceConnect.contains(key); }

private:
    platform::can::CanBus m_bus;
    std::uint32_t m_serviceNo = 0;
    std::vector<platform::can::CanFrame> m_frames;
    std::map<std::uint32_t, std::uint32_t> m_last;
    std::set<std::uint32_t> m_sentSinceConnect;
    bool m_clientsConnected = false;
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
    const QCommandLineOption serverPortOption("server-port", "QelServer's port (default: a free one).", "port", "0");
    const QCommandLineOption hubPortOption(
        "hub-port", "The first bus's hub port, the next buses on the ports after it (default: free ones).", "port", "0");
    parser.addOptions({buses, rate, clients, seconds, devices, params, period, serverPortOption, hubPortOption});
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

    const auto portOr = [&](const QCommandLineOption& option, int offset) {
        const int port = parser.value(option).toInt();
        return port > 0 ? static_cast<quint16>(port + offset) : freePort();
    };
    const quint16 serverPort = portOr(serverPortOption, 0);
    std::string ini = "[SERVER]\r\nPORT=" + std::to_string(serverPort) + "\r\n";
    QString deviceList;
    for (int d = 1; d <= nDevices; ++d)
        deviceList += (d > 1 ? "," : "") + QString::number(d);
    std::vector<std::unique_ptr<testsupport::ChildProgram>> sims;
    std::vector<std::string> busNames;
    for (int b = 0; b < nBuses; ++b) {
        const quint16 hub = portOr(hubPortOption, b);
        busNames.push_back(busName(hub));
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
    std::vector<std::unique_ptr<BusListener>> listeners;
    for (int b = 0; b < nBuses; ++b) {
        listeners.push_back(std::make_unique<BusListener>());
        if (!listeners.back()->open(busNames[static_cast<std::size_t>(b)], static_cast<std::uint32_t>(b + 1))) {
            std::fprintf(stderr, "bench: cannot listen on a bus\n");
            return 1;
        }
    }
    const auto listen = [&] {
        for (auto& l : listeners)
            l->take();
    };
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
    pump(1000, listen);  // every service opened and cycling, every client served
    for (auto& l : listeners)
        l->clientsConnected();

    const double cpu0 = cpuSeconds(serverPid);
    const auto threads0 = threadCpuSeconds(serverPid);
    const std::uint64_t passedOn0 = framesPassedOn(all.front()->latest());
    QElapsedTimer wall;
    wall.start();
    pump(static_cast<int>(runSeconds * 1000), listen);
    const double cpu1 = cpuSeconds(serverPid);
    auto threads1 = threadCpuSeconds(serverPid);
    const std::uint64_t passedOn1 = framesPassedOn(all.front()->latest());
    const double elapsedS = wall.nsecsElapsed() / 1e9;

    // Stop the buses and let the clients fetch the rest.
    std::uint64_t framesSent = 0;
    for (int b = 0; b < nBuses; ++b) {
        QProcess& sim = *sims[static_cast<std::size_t>(b)]->process();
        sim.terminate();
        sim.waitForFinished(10000);
        for (const QByteArray& line : sims[static_cast<std::size_t>(b)]->output().split('\n')) {
            const QList<QByteArray> f = line.split(' ');
            if (f.size() >= 3 && f[0] == "SENT")
                framesSent += f[1].toULongLong();
        }
    }
    pump(1000, listen);
    std::map<std::uint32_t, std::uint32_t> lastSent;
    for (const auto& l : listeners)
        for (const auto& [key, value] : l->last())
            if (l->sentSinceConnect(key))  // a value sent before the clients were there is none of theirs
                lastSent[key] = value;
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

    const double framesPerSecond = double(passedOn1 - passedOn0) / elapsedS;
    const double offered = nBuses * busRate;
    std::printf("buses %d x %.0f frames/s (offered %.0f frames/s), %d clients, %zu keys, %.1f s\n", nBuses, busRate,
                offered, nClients, lastSent.size(), runSeconds);
    std::printf("frames sent by the buses: %llu\n", static_cast<unsigned long long>(framesSent));
    std::printf("frames/s received by QelServer (counted in the values it passed on): %.0f (%.1f%% of offered)\n",
                framesPerSecond, 100.0 * framesPerSecond / offered);
    std::printf("records delivered to clients: %llu\n", static_cast<unsigned long long>(records));
    std::printf("latest values lost (keys sent after the clients connected): %llu of %zu\n",
                static_cast<unsigned long long>(lost), lastSent.size() * all.size());
    std::printf("QelServer CPU: %.1f%% of one core over %.1f s\n", 100.0 * (cpu1 - cpu0) / elapsedS, elapsedS);
    // Threads that ended or began in between are left out of the split.
    double busThread = 0;
    double others = 0;
    for (const auto& [name, seconds] : threads1) {
        const auto before = threads0.find(name);
        const double used = seconds - (before == threads0.end() ? 0 : before->second);
        (name == "can-bus-io" ? busThread : others) += used;
    }
    std::printf("  of which the CAN bus thread (reading the buses): %.1f%%, the rest (main thread, "
                "services): %.1f%%\n",
                100.0 * busThread / elapsedS, 100.0 * others / elapsedS);
    return lost == 0 ? 0 : 1;
}
