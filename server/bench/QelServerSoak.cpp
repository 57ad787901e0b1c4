// Soak of QelServer: simulated buses at full rate and clients that connect, set their flags,
// exchange, write and drop at random for a chosen time. Prints the latest values lost at the end
// (must be 0), the records sent to clients that had left (a client that leaves half-closes its
// connection and counts what still arrives), the connections the server kept after their client
// left, and QelServer's resident memory at the start, after the warm-up, every minute and at the end.
#include "RigBench.h"
#include "ServerRig.h"

#include "qel/model/Qel_common.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

using serverbench::pump;

// One instance lives in main and every client holds a reference to it. The counters need no lock,
// because the clients' steps and socket signals run on the thread that pumps the event loop.
struct Totals {
    std::uint64_t connects = 0;
    std::uint64_t aborts = 0;
    std::uint64_t leaves = 0;
    std::uint64_t writes = 0;
    std::uint64_t records = 0;
    std::uint64_t recordsAfterLeaving = 0;
    std::uint64_t keptOpen = 0; // left connections the server had not closed within kLeaveWaitMs
};

constexpr qint64 kLeaveWaitMs = 5000;

// One churning client. Each tick it may request (the control record with its flags), turn its send
// flag over, write a device's parameter, or drop: abort at once, or leave (half-close, read what
// still comes until the server closes). A dropped client connects again after a pause.
class ChurnClient {
public:
    // A client goes from Idle through Connecting to Connected. An abort or a close by the server
    // takes it straight back to Idle, while a polite leave passes through Leaving and stays there
    // until the server closes or the wait runs out.
    enum class State { Idle, Connecting, Connected, Leaving };

    // The rig options and totals are kept by reference, so both must outlive the client. The seed
    // fixes its sequence of random draws.
    ChurnClient(quint16 port, const serverbench::RigOptions& rig, Totals& totals, std::uint32_t seed)
        : m_port(port), m_rig(rig), m_totals(totals), m_random(seed)
    {
        QObject::connect(&m_socket, &QTcpSocket::connected, [this] { onConnected(); });
        QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] { take(); });
        QObject::connect(&m_socket, &QTcpSocket::disconnected, [this] { onDisconnected(); });
        // A connection attempt that fails emits no disconnected signal, so without this handler
        // the client would stay in Connecting for good. In the other states the disconnected
        // signal does the work.
        QObject::connect(&m_socket, &QTcpSocket::errorOccurred, [this](QAbstractSocket::SocketError) {
            if (m_state == State::Connecting)
                onDisconnected();
        });
    }

    // One step of its random life; churn false: stay connected, flag on, and only request.
    void tick(qint64 nowMs, bool churn)
    {
        switch (m_state) {
        case State::Idle:
            if (nowMs >= m_nextConnectMs) {
                m_state = State::Connecting;
                // Bytes of an unfinished record from the previous connection would shift the
                // 8-byte framing of everything read from the new one.
                m_buffer.clear();
                m_socket.connectToHost(QHostAddress::LocalHost, m_port);
            }
            break;
        case State::Connecting: break;
        case State::Leaving:
            if (nowMs - m_leftAtMs > kLeaveWaitMs) {
                // The client gives up here, so one connection is counted at most once and the
                // client can connect again.
                ++m_totals.keptOpen;
                m_socket.abort();
                onDisconnected();
            }
            break;
        case State::Connected:
            if (!churn) {
                // The flag is set again on each step, so a client that reconnects after the churn
                // with its flag off gets it on at its next tick.
                m_flags = qel::FLAG_SEND_PDO;
                send({qel::CONTROL_KEY, m_flags});
                break;
            }
            act(nowMs);
            break;
        }
    }

    State state() const { return m_state; }
    qint64 connectedAtMs() const { return m_connectedAtMs; }
    const std::map<std::uint32_t, std::uint32_t>& latest() const { return m_latest; }

    // Shared by all clients and main, so connection times, pauses and the settling time can be
    // compared directly. It must be started before the first tick.
    static inline QElapsedTimer clock;

private:
    // One roll from 0 to 999 picks at most one action: 3 values abort, 3 leave, 10 turn the flag
    // over, 10 write, 500 request and the remaining 474 do nothing. A roll of 20, for example,
    // falls in 16..25 and writes.
    void act(qint64 nowMs)
    {
        const int roll = std::uniform_int_distribution<int>(0, 999)(m_random);
        if (roll < 3) { // about every 30 s of ticks: abort
            ++m_totals.aborts;
            m_socket.abort();
            onDisconnected();
        } else if (roll < 6) { // leave politely
            ++m_totals.leaves;
            // The state changes before the half-close, so whatever is read from now on counts as
            // received after leaving, records already on their way included. Shutting down only
            // the write side keeps the socket readable, which take() needs.
            m_state = State::Leaving;
            m_leftAtMs = nowMs;
            ::shutdown(static_cast<int>(m_socket.socketDescriptor()), SHUT_WR);
        } else if (roll < 16) {
            m_flags ^= qel::FLAG_SEND_PDO;
            send({qel::CONTROL_KEY, m_flags});
        } else if (roll < 26) {
            ++m_totals.writes;
            // Both ends are included and numbering starts at 1, so with 9 buses the service is
            // 1..9.
            const auto pick = [this](int most) {
                return static_cast<std::uint32_t>(std::uniform_int_distribution<int>(1, most)(m_random));
            };
            const std::uint32_t service = pick(m_rig.buses);
            const std::uint32_t device = pick(m_rig.devices);
            const std::uint32_t param = pick(m_rig.params);
            send({qel::makeDataKey(0, service, device, param), static_cast<std::uint32_t>(m_random())});
        } else if (roll < 526) {
            send({qel::CONTROL_KEY, m_flags});
        }
    }

    void send(const qel::stc_qel_msg& msg)
    {
        const auto bytes = qel::encodeQelMsg(msg);
        m_socket.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    }

    void onConnected()
    {
        ++m_totals.connects;
        m_state = State::Connected;
        m_connectedAtMs = clock.elapsed();
        // The values must come from this connection alone. One left from an earlier connection
        // could hide a record that the server never sent on this one.
        m_latest.clear();
        // About four in five connections start with the send flag on, and the others get it only
        // if a later roll turns it over.
        m_flags = std::bernoulli_distribution(0.8)(m_random) ? qel::FLAG_SEND_PDO : 0;
        send({qel::CONTROL_KEY, m_flags});
    }

    void onDisconnected()
    {
        // abort() on an open connection emits disconnected, which already runs this method before
        // the caller's own call. The second call stops here, so the pause is drawn only once.
        if (m_state == State::Idle)
            return;
        m_state = State::Idle;
        // The pause of 50 to 2000 ms spreads the reconnects out.
        m_nextConnectMs = clock.elapsed() + std::uniform_int_distribution<int>(50, 2000)(m_random);
    }

    void take()
    {
        m_buffer += m_socket.readAll();
        // TCP may split a record anywhere, so only whole 8-byte records are decoded. With 20 bytes
        // buffered, 16 are decoded and 4 wait for the next read.
        const qsizetype whole = m_buffer.size() / 8 * 8;
        const auto* p = reinterpret_cast<const std::uint8_t*>(m_buffer.constData());
        for (const auto& m : qel::decodeQelMsgs(std::span(p, static_cast<std::size_t>(whole)))) {
            if (m_state == State::Leaving)
                ++m_totals.recordsAfterLeaving;
            else
                m_latest[m.Key] = m.Value;
            ++m_totals.records;
        }
        // Removed only after the loop, since p points into this buffer.
        m_buffer.remove(0, whole);
    }

    quint16 m_port;
    const serverbench::RigOptions& m_rig;
    Totals& m_totals;
    std::mt19937 m_random;
    QTcpSocket m_socket;
    QByteArray m_buffer;
    State m_state = State::Idle;
    std::uint32_t m_flags = 0;
    // Zero makes a new client connect on its first tick.
    qint64 m_nextConnectMs = 0;
    qint64 m_connectedAtMs = 0;
    qint64 m_leftAtMs = 0;
    std::map<std::uint32_t, std::uint32_t> m_latest;
};

void printMemory(const char* when, qint64 pid)
{
    std::printf("QelServer resident memory %s: %llu KiB\n", when,
                static_cast<unsigned long long>(serverbench::residentKiB(pid)));
    // Flushed so that progress shows at once even when the output goes to a pipe or a file.
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    const QCommandLineOption clients("clients", "Clients (default 100).", "n", "100");
    const QCommandLineOption seconds("seconds", "Seconds of churn (default 600).", "s", "600");
    const QCommandLineOption warmUp("warm-up", "Seconds before the memory counts as warmed up (default 60).", "s",
                                    "60");
    const QCommandLineOption tickMs("tick-ms", "Period of every client's step (default 20).", "ms", "20");
    // Built before the rig, the sockets and the timer, because it holds the application object
    // they depend on.
    const serverbench::RigBench bench(argc, argv, "QelServer soak: simulated buses at full rate and churning clients.",
                                      {clients, seconds, warmUp, tickMs});
    const serverbench::RigOptions& options = bench.rig();
    // --short: 10 clients, 2 s of churn, warm after 1 s, unless told.
    const int nClients = std::max(1, static_cast<int>(bench.given(clients, 10)));
    // Fractions count: 1.5 gives 1500 ms, and anything under one second is raised to 1000 ms.
    const qint64 runMs = static_cast<qint64>(std::max(1.0, bench.given(seconds, 2)) * 1000);
    const qint64 warmUpMs = static_cast<qint64>(std::max(0.0, bench.given(warmUp, 1)) * 1000);
    // Read straight from the parser, so --short leaves the period alone. Text that is not a number
    // reads as 0 and becomes 5 ms.
    const int tick = std::max(5, bench.parser().value(tickMs).toInt());

    serverbench::ServerRig rig(options);
    if (!rig.start())
        return 1;
    const qint64 pid = rig.serverPid();
    pump(1000); // the server listens and its services cycle
    printMemory("at the start", pid);

    // Declared before the clients, so it is destroyed after them.
    Totals totals;
    ChurnClient::clock.start();
    std::vector<std::unique_ptr<ChurnClient>> all;
    for (int c = 0; c < nClients; ++c)
        all.push_back(
            std::make_unique<ChurnClient>(rig.serverPort(), options, totals, 1000u + static_cast<unsigned>(c)));
    bool churn = true;
    QTimer steps;
    QObject::connect(&steps, &QTimer::timeout, [&] {
        const qint64 now = ChurnClient::clock.elapsed();
        for (auto& c : all)
            c->tick(now, churn);
    });
    steps.start(tick);

    // Zero means not measured yet, and it stays zero if the warm-up is longer than the run.
    std::uint64_t warmKiB = 0;
    qint64 nextMinute = 60000;
    while (ChurnClient::clock.elapsed() < runMs) {
        pump(200);
        const qint64 t = ChurnClient::clock.elapsed();
        if (!warmKiB && t >= warmUpMs) {
            warmKiB = serverbench::residentKiB(pid);
            printMemory("after the warm-up", pid);
        }
        if (t >= nextMinute) {
            std::printf(
                "  %3lld min: resident %llu KiB, %llu connects, %llu records\n", static_cast<long long>(t / 60000),
                static_cast<unsigned long long>(serverbench::residentKiB(pid)),
                static_cast<unsigned long long>(totals.connects), static_cast<unsigned long long>(totals.records));
            std::fflush(stdout);
            nextMinute += 60000;
        }
    }
    // Read while the clients still churn, so it is compared with the warm-up figure under the same
    // kind of load.
    const std::uint64_t endKiB = serverbench::residentKiB(pid);

    // The end: the clients that are connected stay, turn their flag on and request; then the buses
    // stop and the last values reach them.
    churn = false;
    pump(2000);
    const qint64 settledAt = ChurnClient::clock.elapsed();
    pump(1000);
    // The ticks go on while the buses stop and the last records drain. The timer stops only after
    // that, just before the comparison.
    const serverbench::BusesSent sent = rig.stopBuses();
    pump(1500);
    steps.stop();

    std::uint64_t lost = 0;
    int witnesses = 0;
    for (const auto& c : all) {
        // A client counts as a witness only if it connected at least a second before the settling
        // time, which leaves it about two seconds of requests before the buses stop.
        if (c->state() != ChurnClient::State::Connected || c->connectedAtMs() > settledAt - 1000)
            continue;
        ++witnesses;
        // Counts pairs of client and key, whether the value is missing or stale: one key missing
        // at 100 witnesses adds 100.
        for (const auto& [key, value] : sent.last) {
            const auto it = c->latest().find(key);
            if (it == c->latest().end() || it->second != value)
                ++lost;
        }
    }

    std::printf("buses %d x %.0f frames/s, %d clients, %.0f s of churn, %zu keys\n", options.buses, options.rate,
                nClients, static_cast<double>(runMs) / 1000.0, sent.last.size());
    std::printf("frames/s handled: %.0f of %.0f offered\n", sent.framesPerSecond, options.buses * options.rate);
    std::printf("connects %llu, aborts %llu, polite leaves %llu, writes %llu, records received %llu\n",
                static_cast<unsigned long long>(totals.connects), static_cast<unsigned long long>(totals.aborts),
                static_cast<unsigned long long>(totals.leaves), static_cast<unsigned long long>(totals.writes),
                static_cast<unsigned long long>(totals.records));
    std::printf("values lost: %llu (%d clients connected at the end, %zu keys each)\n",
                static_cast<unsigned long long>(lost), witnesses, sent.last.size());
    std::printf("records sent to dead clients: %llu (after their client half-closed); connections kept open after "
                "the client left: %llu\n",
                static_cast<unsigned long long>(totals.recordsAfterLeaving),
                static_cast<unsigned long long>(totals.keptOpen));
    // Going from 20000 to 21000 KiB prints +5.0%. Without a warm-up figure the change prints as
    // 0.0% instead of dividing by zero.
    const double change = warmKiB ? 100.0 * (double(endKiB) - double(warmKiB)) / double(warmKiB) : 0.0;
    std::printf("QelServer resident memory: %llu KiB after the warm-up, %llu KiB at the end (%+.1f%%)\n",
                static_cast<unsigned long long>(warmKiB), static_cast<unsigned long long>(endKiB), change);
    // With no witness nothing was compared and lost is 0 as well, so at least one is required for
    // success. Memory growth and connections kept open do not affect the exit code.
    return lost == 0 && witnesses > 0 ? 0 : 1;
}
