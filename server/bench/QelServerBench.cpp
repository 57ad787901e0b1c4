// Drives QelServer with N simulated buses at a frame rate and M clients, then prints the frames
// per second QelServer received, the latest values lost (a client's last value of a key that is
// not the last one its device sent, for keys sent after the clients connected) and QelServer's
// share of one core.
//
// The devices are counters: a key's value is the number of frames of that key its device has
// sent, so the values the clients get tell how many frames QelServer received and passed on.
// A listener of the bench's own on every bus sees what the devices sent.
#include "RigBench.h"
#include "ServerRig.h"

#include "platform/can/CanBus.h"
#include "qel/model/Qel_common.h"
#include "testsupport/EventWait.h"
#include "testsupport/TestPorts.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using serverbench::pump;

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
            const std::uint32_t parameter = f.data[0] | (std::uint32_t{f.data[1]} << 8);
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
    const QCommandLineOption clients("clients", "Clients (default 8).", "n", "8");
    const QCommandLineOption seconds("seconds", "Seconds the buses run (default 10).", "s", "10");
    const QCommandLineOption period("request-ms", "Period of every client's request (default 100).", "ms", "100");
    const serverbench::RigBench bench(argc, argv,
                                      "QelServer benchmark: N simulated buses into QelServer with M clients.",
                                      {clients, seconds, period});
    const serverbench::RigOptions& options = bench.rig();
    const int nClients = std::max(1, static_cast<int>(bench.given(clients, 2)));
    const double runSeconds = std::max(1.0, bench.given(seconds, 1));
    const int requestMs = std::max(10, bench.parser().value(period).toInt());

    serverbench::ServerRig rig(options);
    if (!rig.start())
        return 1;
    std::vector<std::unique_ptr<BusListener>> listeners;
    for (std::size_t b = 0; b < rig.busNames().size(); ++b) {
        listeners.push_back(std::make_unique<BusListener>());
        if (!listeners.back()->open(rig.busNames()[b], static_cast<std::uint32_t>(b + 1))) {
            std::fprintf(stderr, "bench: cannot listen on a bus\n");
            return 1;
        }
    }
    const auto listen = [&] {
        for (auto& l : listeners)
            l->take();
    };
    std::vector<std::unique_ptr<Client>> all;
    for (int c = 0; c < nClients; ++c) {
        auto client = std::make_unique<Client>();
        if (!testsupport::waitFor([&] { return client->connect(rig.serverPort()); }, 10000)) {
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
    pump(1000, listen); // every service opened and cycling, every client served
    for (auto& l : listeners)
        l->clientsConnected();

    const qint64 pid = rig.serverPid();
    const double cpu0 = serverbench::cpuSeconds(pid);
    const auto threads0 = serverbench::threadCpuSeconds(pid);
    const std::uint64_t passedOn0 = framesPassedOn(all.front()->latest());
    QElapsedTimer wall;
    wall.start();
    pump(static_cast<int>(runSeconds * 1000), listen);
    const double cpu1 = serverbench::cpuSeconds(pid);
    auto threads1 = serverbench::threadCpuSeconds(pid);
    const std::uint64_t passedOn1 = framesPassedOn(all.front()->latest());
    const double elapsedS = static_cast<double>(wall.nsecsElapsed()) / 1e9;

    // Stop the buses and let the clients fetch the rest.
    const serverbench::BusesSent sent = rig.stopBuses();
    pump(1000, listen);
    std::map<std::uint32_t, std::uint32_t> lastSent;
    for (const auto& l : listeners)
        for (const auto& [key, value] : l->last())
            if (l->sentSinceConnect(key)) // a value sent before the clients were there is none of theirs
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

    const double framesPerSecond = double(passedOn1 - passedOn0) / elapsedS;
    const double offered = options.buses * options.rate;
    std::printf("buses %d x %.0f frames/s (offered %.0f frames/s), %d clients, %zu keys, %.1f s\n", options.buses,
                options.rate, offered, nClients, lastSent.size(), runSeconds);
    std::printf("frames sent by the buses: %llu\n", static_cast<unsigned long long>(sent.frames));
    std::printf("frames/s received by QelServer (counted in the values it passed on): %.0f (%.1f%% of offered)\n",
                framesPerSecond, 100.0 * framesPerSecond / offered);
    std::printf("records delivered to clients: %llu\n", static_cast<unsigned long long>(records));
    std::printf("latest values lost (keys sent after the clients connected): %llu of %zu\n",
                static_cast<unsigned long long>(lost), lastSent.size() * all.size());
    std::printf("QelServer CPU: %.1f%% of one core over %.1f s\n", 100.0 * (cpu1 - cpu0) / elapsedS, elapsedS);
    // Threads that ended or began in between are left out of the split.
    double busThread = 0;
    double others = 0;
    for (const auto& [name, threadSeconds] : threads1) {
        const auto before = threads0.find(name);
        const double used = threadSeconds - (before == threads0.end() ? 0 : before->second);
        (name == "can-bus-io" ? busThread : others) += used;
    }
    std::printf("  of which the CAN bus thread (reading the buses): %.1f%%, the rest (main thread, "
                "services): %.1f%%\n",
                100.0 * busThread / elapsedS, 100.0 * others / elapsedS);
    return lost == 0 ? 0 : 1;
}
