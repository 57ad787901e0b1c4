// QelServer under hostile and broken clients, one scenario at a time, each with its own server and
// bus: a client flooding random bytes, clients that stop reading, a client writing distinct keys
// for a service number without a service, clients that vanish without a word. A healthy client
// polls as a monitor does meanwhile; the figures are its worst gap between replies, and the
// server's resident memory and CPU share.
#include "ServerRig.h"

#include "qel/model/Qel_common.h"
#include "testsupport/TestPorts.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLoggingCategory>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Steady = std::chrono::steady_clock;

double secondsSince(Steady::time_point t) { return std::chrono::duration<double>(Steady::now() - t).count(); }

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A loopback connection to the server; receiveBuffer > 0 shrinks the socket's receive buffer
// before the connect, so that a client that never reads backs the server up soon.
int connectTo(quint16 port, int receiveBuffer = 0)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (receiveBuffer > 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool sendAll(int fd, const void* data, std::size_t size, int flags = MSG_NOSIGNAL)
{
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::send(fd, p, size, flags);
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

const auto kControl = qel::encodeQelMsg(qel::QEL_CONTROL_MSG);

using testsupport::closedByPeer;

// Sends a control record every periodMs until the server answers one, as a monitor does: an
// answer carries only the values delivered since the last, so a record read before the bus's next
// hand-over gets none. False when no answer came within limitSeconds of since, or the server
// closed the connection.
bool askUntilAnswered(int fd, int periodMs, Steady::time_point since, double limitSeconds)
{
    while (secondsSince(since) < limitSeconds) {
        sendAll(fd, kControl.data(), kControl.size());
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, periodMs) > 0)
            return !closedByPeer(fd);
    }
    return false;
}

// A monitor: a control record every periodMs, reading every reply, on a thread of its own. It
// keeps the worst gap between two replies since the last reset.
class Poller {
public:
    Poller(quint16 port, int periodMs) : m_fd(connectTo(port)), m_periodMs(periodMs)
    {
        if (m_fd >= 0)
            m_thread = std::thread([this] { run(); });
    }
    ~Poller()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool connected() const { return m_fd >= 0; }
    // The server closed its connection.
    bool closed() const { return m_closed; }
    // Starts a new measuring window.
    void reset()
    {
        m_worstMs = 0;
        m_replies = 0;
        m_lastReplyMs = nowMs();
    }
    // A window that ends without a reply counts its silence up to now.
    double worstGapSeconds() const
    {
        return double(std::max<std::int64_t>(m_worstMs.load(), nowMs() - m_lastReplyMs.load())) / 1000;
    }
    std::uint64_t replies() const { return m_replies; }

private:
    static std::int64_t nowMs()
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now().time_since_epoch()).count();
    }
    void run()
    {
        std::vector<char> buffer(1 << 16);
        std::int64_t nextSend = nowMs();
        m_lastReplyMs = nowMs();
        while (!m_stop) {
            const std::int64_t now = nowMs();
            if (now >= nextSend) {
                sendAll(m_fd, kControl.data(), kControl.size());
                nextSend = now + m_periodMs;
            }
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(std::max<std::int64_t>(1, nextSend - nowMs()))) <= 0)
                continue;
            const ssize_t n = ::recv(m_fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                m_closed = true;
                return;
            }
            if (n < 0)
                continue;
            const std::int64_t at = nowMs();
            // Pieces of one reply come within a few milliseconds of each other.
            if (at - m_lastReplyMs > 10) {
                m_worstMs = std::max<std::int64_t>(m_worstMs, at - m_lastReplyMs);
                ++m_replies;
            }
            m_lastReplyMs = at;
        }
    }

    int m_fd;
    int m_periodMs;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_closed{false};
    std::atomic<std::int64_t> m_worstMs{0};
    std::atomic<std::int64_t> m_lastReplyMs{0};
    std::atomic<std::uint64_t> m_replies{0};
};

double cpuShare(qint64 pid, double seconds)
{
    const double before = serverbench::cpuSeconds(pid);
    const auto t = Steady::now();
    sleepMs(static_cast<int>(seconds * 1000));
    return 100.0 * (serverbench::cpuSeconds(pid) - before) / secondsSince(t);
}

double mib(std::uint64_t kib) { return double(kib) / 1024; }

// The flooding clients: senders of 64 KiB chunks, connections that say and read nothing, senders
// of lines of printable garbage.
enum class FloodKind { Chunks, Idle, Garbage };
const std::map<QString, FloodKind> kFloodKinds{
    {"chunks", FloodKind::Chunks}, {"idle", FloodKind::Idle}, {"garbage", FloodKind::Garbage}};

struct Settings {
    std::string serverProgram;
    quint16 serverPort = 0; // 0: free ones, as the rig picks them
    quint16 hubPort = 0;
    double quietSeconds = 3;    // the monitor's gaps before the flood; the stalled clients' wake
    double settleSeconds = 6;   // until every key of the vanished scenario's bus has come once
    double cpuSeconds = 4;      // each window of the server's CPU share
    double ageFromSeconds = 10; // the slow reader's values count as old from here on
    int pollMs = 150;
    int floodClients = 100; // of each kind
    double floodSeconds = 120;
    std::vector<FloodKind> floodKinds{FloodKind::Chunks, FloodKind::Idle, FloodKind::Garbage};
    int stalled = 500;
    double stallSeconds = 20;
    std::uint32_t sweepKeys = 200'000;
    int vanished = 250;
    double vanishedSeconds = 25;
    double slowKiBps = 10;
    double slowSeconds = 60;
};

serverbench::RigOptions busOf(const Settings& s, double rate, int devices, int params, int buses = 1)
{
    serverbench::RigOptions rig;
    rig.buses = buses;
    rig.rate = rate;
    rig.devices = devices;
    rig.params = params;
    rig.serverProgram = s.serverProgram;
    rig.serverPort = s.serverPort;
    rig.hubPort = s.hubPort;
    return rig;
}

bool started(serverbench::ServerRig& rig)
{
    if (!rig.start())
        return false;
    serverbench::pump(1500); // the server listens and its service cycles
    return true;
}

// The sockets a process holds open.
int openSockets(qint64 pid)
{
    namespace fs = std::filesystem;
    int sockets = 0;
    std::error_code ec;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec))
        sockets += fs::read_symlink(fd.path(), ec).string().starts_with("socket:");
    return sockets;
}

// Flooding clients of three kinds on one thread, each connecting again as soon as the server has
// dropped it: senders of 64 KiB chunks, connections that say and read nothing, and senders of lines
// of printable garbage. Each sends as fast as its socket takes it.
class Flooders {
public:
    Flooders(quint16 port, const std::vector<FloodKind>& kinds) : m_port(port)
    {
        std::mt19937 random(7);
        m_chunk.resize(64 * 1024);
        for (auto& b : m_chunk)
            b = static_cast<char>(random());
        for (int l = 0; l < 40; ++l) {
            const std::size_t length = 5 + random() % 75;
            for (std::size_t c = 0; c < length; ++c)
                m_garbage.push_back(static_cast<char>(33 + random() % 94));
            m_garbage += "\r\n";
        }
        for (const FloodKind kind : kinds)
            m_peers.push_back(Peer{kind, -1});
        m_thread = std::thread([this] { run(); });
    }
    ~Flooders() { stop(); }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        for (Peer& peer : m_peers)
            if (peer.fd >= 0)
                ::close(std::exchange(peer.fd, -1));
    }
    std::uint64_t chunkBytes() const { return m_chunkBytes; }
    std::uint64_t garbageBytes() const { return m_garbageBytes; }
    std::uint64_t drops() const { return m_drops; }

private:
    struct Peer {
        FloodKind kind;
        int fd;
        bool connected = false;
    };

    int connectNonBlocking() const
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            return -1;
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(m_port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS) {
            ::close(fd);
            return -1;
        }
        return fd;
    }
    void run()
    {
        std::vector<pollfd> polled(m_peers.size());
        while (!m_stop) {
            for (std::size_t i = 0; i < m_peers.size(); ++i) {
                Peer& peer = m_peers[i];
                if (peer.fd < 0) {
                    peer.fd = connectNonBlocking();
                    peer.connected = false;
                }
                const bool sends = peer.kind != FloodKind::Idle;
                polled[i] = {peer.fd, static_cast<short>(POLLIN | (sends || !peer.connected ? POLLOUT : 0)), 0};
            }
            if (::poll(polled.data(), polled.size(), 50) <= 0)
                continue;
            for (std::size_t i = 0; i < m_peers.size(); ++i)
                serve(m_peers[i], polled[i].revents);
        }
    }
    void serve(Peer& peer, short events)
    {
        if (peer.fd < 0 || events == 0)
            return;
        bool gone = (events & (POLLERR | POLLHUP)) != 0;
        if (!gone && (events & POLLIN))
            gone = closedByPeer(peer.fd);
        if (!gone && (events & POLLOUT)) {
            peer.connected = true;
            const std::string& what = peer.kind == FloodKind::Chunks ? m_chunk : m_garbage;
            if (peer.kind != FloodKind::Idle) {
                const ssize_t n = ::send(peer.fd, what.data(), what.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n > 0)
                    (peer.kind == FloodKind::Chunks ? m_chunkBytes : m_garbageBytes) += static_cast<std::uint64_t>(n);
                gone = n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
            }
        }
        if (gone) {
            ::close(std::exchange(peer.fd, -1));
            m_drops += peer.connected;
        }
    }

    quint16 m_port;
    std::string m_chunk;
    std::string m_garbage;
    std::vector<Peer> m_peers;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<std::uint64_t> m_chunkBytes{0};
    std::atomic<std::uint64_t> m_garbageBytes{0};
    std::atomic<std::uint64_t> m_drops{0};
};

// The first reply to a new client asking every periodMs, in seconds; negative when none came
// within limitSeconds.
double firstReplySeconds(quint16 port, int periodMs, double limitSeconds)
{
    const auto t = Steady::now();
    const int fd = connectTo(port);
    if (fd < 0)
        return -1;
    const bool answered = askUntilAnswered(fd, periodMs, t, limitSeconds);
    ::close(fd);
    return answered ? secondsSince(t) : -1;
}

// Flooding clients of every kind for a while, a monitor beside them and a new client after them.
int flood(const Settings& s)
{
    serverbench::ServerRig rig(busOf(s, 1000, 10, 10));
    if (!started(rig))
        return 1;
    const qint64 pid = rig.serverPid();
    Poller poller(rig.serverPort(), s.pollMs);
    if (!poller.connected())
        return 1;
    poller.reset();
    const double quietCpu = cpuShare(pid, s.quietSeconds);
    const double quietGap = poller.worstGapSeconds();
    const std::uint64_t quietReplies = poller.replies();
    const int quietSockets = openSockets(pid);

    std::vector<FloodKind> kinds;
    for (const FloodKind kind : s.floodKinds)
        kinds.insert(kinds.end(), static_cast<std::size_t>(s.floodClients), kind);
    poller.reset();
    const auto t = Steady::now();
    Flooders flooders(rig.serverPort(), kinds);
    int peakSockets = 0;
    while (secondsSince(t) < s.floodSeconds) {
        peakSockets = std::max(peakSockets, openSockets(pid));
        sleepMs(100);
    }
    flooders.stop();
    const auto end = Steady::now();
    const double floodGap = poller.worstGapSeconds();
    const std::uint64_t floodReplies = poller.replies();

    // After it: how soon the server holds the sockets it held before, a new client's first reply,
    // the server's CPU share in the next second.
    poller.reset();
    int sockets = openSockets(pid);
    while (sockets > quietSockets + 1 && secondsSince(end) < 30) {
        sleepMs(20);
        sockets = openSockets(pid);
    }
    const double socketsBackSeconds = secondsSince(end);
    const double newClient = firstReplySeconds(rig.serverPort(), s.pollMs, 30);
    const double afterCpu = cpuShare(pid, 1);
    const double afterGap = poller.worstGapSeconds();
    const bool monitorKept = poller.connected() && !poller.closed();
    const serverbench::ServerEnd ended = rig.terminateServer();

    const auto perSecond = [&](std::uint64_t bytes) { return mib(bytes >> 10) / s.floodSeconds; };
    std::printf(
        "flood: %d clients of each kind (%zu kinds) for %.1f s: their systems took %.1f MiB of chunks (%.1f MiB/s) "
        "and %.1f MiB of garbage lines (%.1f MiB/s); the server dropped %llu connections and held at most "
        "%d sockets open\n",
        s.floodClients, s.floodKinds.size(), s.floodSeconds, mib(flooders.chunkBytes() >> 10),
        perSecond(flooders.chunkBytes()), mib(flooders.garbageBytes() >> 10), perSecond(flooders.garbageBytes()),
        static_cast<unsigned long long>(flooders.drops()), peakSockets);
    std::printf("flood: the monitor (polling every %d ms): %llu replies in %.1f s quiet, worst gap %.2f s; "
                "%llu replies during the flood (%.0f%% of the quiet rate), worst gap %.2f s%s\n",
                s.pollMs, static_cast<unsigned long long>(quietReplies), s.quietSeconds, quietGap,
                static_cast<unsigned long long>(floodReplies),
                100.0 * double(floodReplies) / s.floodSeconds / std::max(1e-9, double(quietReplies) / s.quietSeconds),
                floodGap, monitorKept ? "" : "; the monitor was dropped");
    char newClientText[32] = "none in 30 s";
    if (newClient >= 0)
        std::snprintf(newClientText, sizeof newClientText, "after %.2f s", newClient);
    std::printf("flood: after it: the server's sockets back to %d in %.2f s; a new client's first reply %s; "
                "CPU %.1f%% of a core in the next second (%.1f%% quiet); the monitor's worst gap %.2f s\n",
                sockets, socketsBackSeconds, newClientText, afterCpu, quietCpu, afterGap);
    std::printf("flood: SIGTERM ended the server in %.2f s with exit code %d\n", ended.seconds, ended.exitCode);
    return monitorKept && newClient >= 0 && ended.exitCode == 0 ? 0 : 1;
}

// Clients that request every 100 ms and never read, a monitor beside them.
int stalled(const Settings& s)
{
    // Full buses whose every frame brings a key of its own within a cycle: replies of about 20 KB
    // every 100 ms for every client.
    constexpr int kBuses = 3;
    constexpr int kDevices = 100;
    constexpr int kParams = 30;
    serverbench::ServerRig rig(busOf(s, 9000, kDevices, kParams, kBuses));
    if (!started(rig))
        return 1;
    const qint64 pid = rig.serverPid();
    Poller poller(rig.serverPort(), s.pollMs);
    sleepMs(1000);
    const std::uint64_t startKiB = serverbench::residentKiB(pid);
    std::vector<int> clients;
    for (int c = 0; c < s.stalled; ++c) {
        const int fd = connectTo(rig.serverPort(), 4096);
        if (fd < 0)
            break;
        ::fcntl(fd, F_SETFL, O_NONBLOCK);
        clients.push_back(fd);
    }
    poller.reset();
    std::uint64_t peakKiB = 0;
    const auto t = Steady::now();
    while (secondsSince(t) < s.stallSeconds) {
        for (const int fd : clients)
            ::send(fd, kControl.data(), kControl.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        peakKiB = std::max(peakKiB, serverbench::residentKiB(pid));
        sleepMs(100);
    }
    const double gap = poller.worstGapSeconds();
    const auto dropped = std::count_if(clients.begin(), clients.end(), closedByPeer);
    for (const int fd : clients)
        ::close(fd);
    sleepMs(static_cast<int>(s.quietSeconds * 1000));
    const std::uint64_t afterKiB = serverbench::residentKiB(pid);
    std::printf("stalled: %zu clients requesting every 100 ms and never reading, %.0f s; %zu keys on the bus\n",
                clients.size(), s.stallSeconds, std::size_t(kBuses * kDevices * kParams));
    std::printf("stalled: server resident %.1f MiB before, %.1f MiB at the peak, %.1f MiB %.1f s after they closed; "
                "%ld of them dropped by the server\n",
                mib(startKiB), mib(peakKiB), mib(afterKiB), s.quietSeconds, static_cast<long>(dropped));
    std::printf("stalled: the monitor's worst gap between replies meanwhile: %.2f s (%llu replies)\n", gap,
                static_cast<unsigned long long>(poller.replies()));
    return 0;
}

// One client that asks every 100 ms as a monitor does but reads only slowKiBps a second, with the
// system's default buffers: how long the server keeps it, and how old the values it reads are.
int slow(const Settings& s)
{
    constexpr int kDevices = 100;
    constexpr int kParams = 30;
    constexpr double kRate = 9000;
    serverbench::ServerRig rig(busOf(s, kRate, kDevices, kParams));
    if (!started(rig))
        return 1;
    const int fd = connectTo(rig.serverPort());
    if (fd < 0)
        return 1;
    ::fcntl(fd, F_SETFL, O_NONBLOCK);
    std::map<std::uint32_t, std::uint32_t> got;
    qel::QelMsgStream stream;
    std::uint64_t taken = 0;
    // False once the server has closed the connection.
    const auto take = [&](std::size_t most) {
        std::vector<std::uint8_t> buffer(most);
        const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            return false;
        if (n < 0)
            return true;
        taken += static_cast<std::uint64_t>(n);
        stream.feed(std::span(buffer).first(static_cast<std::size_t>(n)),
                    [&](const qel::stc_qel_msg& msg) { got[msg.Key] = msg.Value; });
        return true;
    };
    // Every frame carries one parameter's send count, round robin: the highest count read, against
    // what the bus had sent by then, tells how old the freshest value read is.
    const auto newest = [&] {
        std::uint32_t most = 0;
        for (const auto& [key, value] : got)
            most = std::max(most, value);
        return most;
    };
    std::vector<std::pair<double, std::uint32_t>> newestAt; // seconds since the start, count
    const auto t = Steady::now();
    bool kept = true;
    while (kept && secondsSince(t) < s.slowSeconds) {
        sendAll(fd, kControl.data(), kControl.size());
        kept = take(static_cast<std::size_t>(s.slowKiBps * 1024 / 10));
        newestAt.emplace_back(secondsSince(t), newest());
        sleepMs(100);
    }
    const double keptSeconds = secondsSince(t);
    const std::uint64_t takenSlowly = taken;
    const serverbench::BusesSent sent = rig.stopBuses();
    std::uint32_t lastCount = 0;
    for (const auto& [key, value] : sent.last)
        lastCount = std::max(lastCount, value);
    const double countsPerSecond = kRate / (kDevices * kParams);
    double worstAge = 0;
    for (const auto& [at, count] : newestAt)
        if (at > s.ageFromSeconds)
            worstAge = std::max(worstAge, (lastCount - (keptSeconds - at) * countsPerSecond - count) / countsPerSecond);
    // Then it reads at full speed until nothing more comes: every key with the last value sent?
    for (int quiet = 0; kept && quiet < 10;) {
        sendAll(fd, kControl.data(), kControl.size());
        sleepMs(100);
        const std::uint64_t before = taken;
        for (std::uint64_t last = before + 1; kept && last != taken;) {
            last = taken;
            kept = take(1 << 16);
        }
        quiet = taken == before ? quiet + 1 : 0;
    }
    std::size_t stale = 0;
    for (const auto& [key, value] : sent.last) {
        const auto it = got.find(key);
        stale += it == got.end() || it->second != value;
    }
    ::close(fd);
    std::printf("slow: one client asking every 100 ms and reading %.0f KiB/s, %zu keys on the bus; %s after %.0f s; "
                "it read %.0f KiB (%.1f KiB/s)\n",
                s.slowKiBps, std::size_t(kDevices * kParams), kept ? "still connected" : "dropped", keptSeconds,
                double(takenSlowly) / 1024, double(takenSlowly) / 1024 / keptSeconds);
    std::printf("slow: its freshest value at most %.1f s old after the first %.0f s; after the bus stopped and it "
                "read on, %zu of %zu keys without their last value\n",
                worstAge, s.ageFromSeconds, stale, sent.last.size());
    return kept && stale == 0 ? 0 : 1;
}

constexpr int kMonitorPeriodMs = 1000;

// One client writes distinct keys for service number 0, which no service has, in requests of the
// most writes the server keeps waiting for a client, each sent once the previous one was answered
// (the answer comes once all of it was worked on), so that it is never taken for a flood.
int sweep(const Settings& s)
{
    serverbench::ServerRig rig(busOf(s, 100, 1, 1));
    if (!started(rig))
        return 1;
    const qint64 pid = rig.serverPid();
    const std::uint64_t startKiB = serverbench::residentKiB(pid);
    const int writer = connectTo(rig.serverPort());
    constexpr std::uint32_t kRequestWrites = 4096;
    std::vector<std::uint8_t> block;
    const auto t = Steady::now();
    bool answered = true;
    for (std::uint32_t i = 0; answered && i < s.sweepKeys; ++i) {
        // Service field 0: device and parameter walk through distinct keys.
        qel::appendQelMsg(block, {(i << 8) | 0x1u, i});
        if ((i + 1) % kRequestWrites == 0 || i + 1 == s.sweepKeys) {
            // The asking's control record ends the request; asked again only after a monitor's period,
            // as a record on top of a full request before the server read it would be a flood.
            answered = sendAll(writer, block.data(), block.size()) && askUntilAnswered(writer, kMonitorPeriodMs, t, 60);
            block.clear();
        }
    }
    // The server has taken everything once a reply to a control record after it comes.
    answered = answered && askUntilAnswered(writer, s.pollMs, t, 60);
    const double seconds = secondsSince(t);
    sleepMs(1000);
    const std::uint64_t afterKiB = serverbench::residentKiB(pid);
    ::close(writer);
    std::printf("sweep: %u writes of distinct keys for service 0 in %.1f s; server resident %.1f MiB before, "
                "%.1f MiB after (%.0f bytes a key)\n",
                s.sweepKeys, seconds, mib(startKiB), mib(afterKiB),
                (double(afterKiB) - double(startKiB)) * 1024 / s.sweepKeys);
    if (!answered)
        std::printf("sweep: the writer got no reply within 60 s, or was dropped\n");
    return answered ? 0 : 1;
}

// Clients that set their flag once and then say and read nothing, as a monitor whose computer
// went away does.
int vanished(const Settings& s)
{
    constexpr int kDevices = 200;
    constexpr int kParams = 250;
    serverbench::ServerRig rig(busOf(s, 9000, kDevices, kParams));
    if (!started(rig))
        return 1;
    const qint64 pid = rig.serverPid();
    Poller poller(rig.serverPort(), s.pollMs);
    sleepMs(static_cast<int>(s.settleSeconds * 1000)); // every key has come once
    const std::uint64_t startKiB = serverbench::residentKiB(pid);
    const double startCpu = cpuShare(pid, s.cpuSeconds);
    std::vector<int> clients;
    for (int c = 0; c < s.vanished; ++c) {
        const int fd = connectTo(rig.serverPort(), 4096);
        if (fd < 0)
            break;
        sendAll(fd, kControl.data(), kControl.size());
        clients.push_back(fd);
    }
    std::uint64_t peakKiB = 0;
    const auto t = Steady::now();
    while (secondsSince(t) < s.vanishedSeconds - s.cpuSeconds) {
        peakKiB = std::max(peakKiB, serverbench::residentKiB(pid));
        sleepMs(200);
    }
    const double endCpu = cpuShare(pid, s.cpuSeconds);
    const std::uint64_t endKiB = serverbench::residentKiB(pid);
    const auto dropped = std::count_if(clients.begin(), clients.end(), closedByPeer);
    for (const int fd : clients)
        ::close(fd);
    std::printf("vanished: %zu clients silent after one control record, %.0f s; %d keys on the bus\n", clients.size(),
                s.vanishedSeconds, kDevices * kParams);
    std::printf("vanished: server resident %.1f MiB before, %.1f MiB at the peak, %.1f MiB at the end; CPU %.1f%% "
                "of a core before, %.1f%% over the last %.1f s; %ld of them dropped by the server\n",
                mib(startKiB), mib(peakKiB), mib(endKiB), startCpu, endCpu, s.cpuSeconds, static_cast<long>(dropped));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("qt.canbus*=false"));
    QCommandLineParser parser;
    parser.setApplicationDescription("QelServer under hostile and broken clients.");
    parser.addHelpOption();
    const QCommandLineOption scenarios("scenarios",
                                       "Comma-separated: flood, stalled, sweep, vanished, slow (default all).", "list",
                                       "flood,stalled,sweep,vanished,slow");
    const QCommandLineOption server("server", "The QelServer program to run (default the one built here).", "path");
    const QCommandLineOption floodClients("flood-clients", "Flooding clients of each kind (default 100).", "n", "100");
    const QCommandLineOption floodSeconds("flood-seconds", "Seconds they flood (default 120).", "s", "120");
    const QCommandLineOption floodKinds("flood-kinds",
                                        "Comma-separated kinds of flooding clients: chunks, idle, "
                                        "garbage (default all).",
                                        "list", "chunks,idle,garbage");
    const QCommandLineOption stalledClients("stalled", "Clients that never read (default 500).", "n", "500");
    const QCommandLineOption stallSeconds("stall-seconds", "Seconds they stay (default 20).", "s", "20");
    const QCommandLineOption sweepKeys("sweep-keys", "Distinct keys written (default 200000).", "n", "200000");
    const QCommandLineOption vanishedClients("vanished", "Clients that vanish (default 250).", "n", "250");
    const QCommandLineOption vanishedSeconds("vanished-seconds", "Seconds watched after they vanish (default 25).", "s",
                                             "25");
    const QCommandLineOption slowKiBps("slow-kibps", "KiB a second the slow reader takes (default 10).", "n", "10");
    const QCommandLineOption slowSeconds("slow-seconds", "Seconds it reads slowly (default 60).", "s", "60");
    const QCommandLineOption serverPort("server-port", "QelServer's port (default: a free one).", "port", "0");
    const QCommandLineOption hubPort("hub-port", "The bus's hub port (default: a free one).", "port", "0");
    const QCommandLineOption brief("short", "Every scenario cut down to a second or two, the form tools/bench runs.");
    parser.addOptions({scenarios, server, floodClients, floodSeconds, floodKinds, stalledClients, stallSeconds,
                       sweepKeys, vanishedClients, vanishedSeconds, slowKiBps, slowSeconds, serverPort, hubPort,
                       brief});
    parser.process(app);

    Settings s;
    if (parser.isSet(brief)) {
        s.quietSeconds = 0.5;
        s.settleSeconds = 1;
        s.cpuSeconds = 0.5;
        s.ageFromSeconds = 1;
        s.floodClients = 20;
        s.floodSeconds = 1.5;
        s.stalled = 20;
        s.stallSeconds = 1;
        s.sweepKeys = 20000; // past what the server holds for one client, as the full form
        s.vanished = 10;
        s.vanishedSeconds = 1.5;
        s.slowSeconds = 2;
    }
    const auto given = [&](const QCommandLineOption& option, double fallback) {
        return parser.isSet(option) ? parser.value(option).toDouble() : fallback;
    };
    s.serverProgram = parser.value(server).toStdString();
    s.serverPort = static_cast<quint16>(std::clamp(parser.value(serverPort).toInt(), 0, 65535));
    s.hubPort = static_cast<quint16>(std::clamp(parser.value(hubPort).toInt(), 0, 65535));
    s.floodClients = std::max(1, static_cast<int>(given(floodClients, s.floodClients)));
    s.floodSeconds = std::max(0.5, given(floodSeconds, s.floodSeconds));
    s.floodKinds.clear();
    for (const QString& name : parser.value(floodKinds).split(',', Qt::SkipEmptyParts)) {
        const auto kind = kFloodKinds.find(name);
        if (kind == kFloodKinds.end()) {
            std::fprintf(stderr, "unknown kind of flooding client %s\n", name.toLocal8Bit().constData());
            return 2;
        }
        s.floodKinds.push_back(kind->second);
    }
    s.stalled = std::max(1, static_cast<int>(given(stalledClients, s.stalled)));
    s.stallSeconds = std::max(1.0, given(stallSeconds, s.stallSeconds));
    s.sweepKeys = std::max(1u, static_cast<std::uint32_t>(given(sweepKeys, s.sweepKeys)));
    s.vanished = std::max(1, static_cast<int>(given(vanishedClients, s.vanished)));
    s.vanishedSeconds = std::max(s.cpuSeconds + 1, given(vanishedSeconds, s.vanishedSeconds));
    s.slowKiBps = std::max(1.0, given(slowKiBps, s.slowKiBps));
    s.slowSeconds = std::max(s.ageFromSeconds + 1, given(slowSeconds, s.slowSeconds));

    int result = 0;
    for (const QString& name : parser.value(scenarios).split(',', Qt::SkipEmptyParts)) {
        std::fflush(stdout);
        if (name == "flood")
            result |= flood(s);
        else if (name == "stalled")
            result |= stalled(s);
        else if (name == "sweep")
            result |= sweep(s);
        else if (name == "vanished")
            result |= vanished(s);
        else if (name == "slow")
            result |= slow(s);
        else {
            std::fprintf(stderr, "unknown scenario %s\n", name.toLocal8Bit().constData());
            return 2;
        }
        std::fflush(stdout);
    }
    return result;
}
