#include "platform/can/VirtualHub.h"

#include "platform/can/BusNotice.h"
#include "platform/can/HubReport.h"
#include "platform/can/IoThread.h"
#include "platform/can/ReceiveQueue.h"
#include "platform/can/SocketIo.h"
#include "platform/can/VirtualBusText.h"
#include "platform/tick/Tick.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::can {

namespace {

// Bytes of one client's backlog past which frames for it are dropped (and told): a client that
// stopped reading must not grow the hub without end.
constexpr std::size_t kBacklogLimit = 8u << 20;
// A line longer than this is no line of the bus; the client's bytes so far are dropped as one.
constexpr std::size_t kLineLimit = 4096;
constexpr std::size_t kReadChunk = 64 * 1024;
// Per turn of one client, so that one busy sender does not hold up the others.
constexpr std::size_t kReadPerTurn = 1u << 20;

// Written on the I/O thread; read by hubs on their thread and on the threads of senders that
// forward through them.
std::mutex localClientsMutex;
std::map<std::pair<std::uint16_t, std::uint16_t>, std::shared_ptr<ReceiveQueue>>& localClients()
{
    static auto* clients = new std::map<std::pair<std::uint16_t, std::uint16_t>, std::shared_ptr<ReceiveQueue>>;
    return *clients;
}

// Everything a hub does runs under its lock: on the hubs' thread for its sockets, and on the
// thread of an in-process client that forwards through it. Only the hubs' thread touches the
// notifiers' state; a sender's write that the socket does not take whole is finished there.
class Hub final : public QObject, public IoResident, public LocalHub {
public:
    Hub(int listenFd, std::uint16_t port)
        : m_listenFd(listenFd), m_port(port), m_accept(listenFd, QSocketNotifier::Read), m_report(port, kBacklogLimit)
    {
        connect(&m_accept, &QSocketNotifier::activated, this, &Hub::acceptClients);
        IoThread::hubs().add(this);
    }
    ~Hub() override
    {
        IoThread::hubs().remove(this);
        shutdown();
    }

    void shutdown() override
    {
        std::lock_guard lock(m_mutex);
        m_accept.setEnabled(false);
        for (auto& client : m_clients)
            drop(*client);
        m_clients.clear();
        sockets::closeSocket(m_listenFd);
        m_listenFd = -1;
        for (const std::string& line : m_report.rest())
            tellOnStandardError(line);
    }

    void forward(std::uint16_t clientPort, std::string_view lines) override
    {
        std::lock_guard lock(m_mutex);
        const auto sender = std::find_if(m_clients.begin(), m_clients.end(), [&](const std::unique_ptr<Client>& c) {
            return c->fd >= 0 && c->peerPort == clientPort;
        });
        // One not accepted yet is on no list, so that nothing goes back to it either way.
        Client* from = sender == m_clients.end() ? &m_unseenSender : sender->get();
        std::size_t start = 0;
        for (std::size_t end; (end = lines.find('\n', start)) != std::string_view::npos; start = end + 1)
            handleLine(*from, virtualbus::trimmed(lines.substr(start, end - start)));
        bool finishOnHubThread = false;
        for (auto& client : m_clients) {
            pushDirect(*client);
            if (client->fd < 0 || client->out.empty() || client->writable->isEnabled() || client->flushDue)
                continue;
            const long n = sockets::writeSome(client->fd, client->out.data(), client->out.size());
            if (n > 0)
                client->out.erase(0, static_cast<std::size_t>(n));
            // A broken socket or the rest of the bytes: the hubs' thread's flush deals with them.
            if (n < 0 || !client->out.empty())
                client->flushDue = finishOnHubThread = true;
        }
        if (finishOnHubThread)
            QMetaObject::invokeMethod(
                this, [this] { finishFlushes(); }, Qt::QueuedConnection);
    }

private:
    struct Client {
        int fd = -1;
        std::unique_ptr<QSocketNotifier> readable;
        std::unique_ptr<QSocketNotifier> writable;
        std::string in;
        std::string out;
        std::uint16_t peerPort = 0;
        std::vector<CanFrame> direct; // for a client of this process, handed to its queue
        std::vector<std::string> interfaces;
        bool closing = false;  // after its disconnect line: ends once its backlog is out
        bool flushDue = false; // a sender's write left bytes or an error for the hubs' thread
    };

    void acceptClients()
    {
        std::lock_guard lock(m_mutex);
        for (int fd; (fd = sockets::acceptPending(m_listenFd)) >= 0;) {
            auto client = std::make_unique<Client>();
            client->fd = fd;
            client->peerPort = sockets::peerPort(fd);
            client->readable = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
            client->writable = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
            client->writable->setEnabled(false);
            Client* raw = client.get();
            connect(client->readable.get(), &QSocketNotifier::activated, this, [this, raw] {
                std::lock_guard reading(m_mutex);
                read(*raw);
            });
            connect(client->writable.get(), &QSocketNotifier::activated, this, [this, raw] {
                std::lock_guard writing(m_mutex);
                flush(*raw);
                sweep();
            });
            m_clients.push_back(std::move(client));
        }
    }

    void read(Client& from)
    {
        char chunk[kReadChunk];
        std::size_t total = 0;
        bool broken = false;
        while (total < kReadPerTurn) {
            const long n = sockets::readSome(from.fd, chunk, sizeof chunk);
            if (n < 0)
                broken = true;
            if (n <= 0)
                break;
            sockets::acknowledgeNow(from.fd);
            total += static_cast<std::size_t>(n);
            from.in.append(chunk, static_cast<std::size_t>(n));
            handleLines(from);
        }
        for (auto& client : m_clients) {
            if (!client->out.empty() && !client->writable->isEnabled())
                flush(*client);
            pushDirect(*client);
        }
        if (broken || (from.closing && from.out.empty()))
            remove(from);
        sweep();
    }

    void handleLines(Client& from)
    {
        std::size_t start = 0;
        for (std::size_t end; (end = from.in.find('\n', start)) != std::string::npos; start = end + 1)
            handleLine(from, virtualbus::trimmed(std::string_view(from.in).substr(start, end - start)));
        from.in.erase(0, start);
        if (from.in.size() > kLineLimit) {
            from.in.clear();
            refuse(from);
        }
    }

    void handleLine(Client& from, std::string_view line)
    {
        constexpr std::string_view join = "connect:";
        constexpr std::string_view leave = "disconnect:";
        if (line == virtualbus::kPingLine) {
            from.out.append(virtualbus::kPongLine);
            from.out.push_back('\n');
            return;
        }
        if (line.starts_with(join)) {
            from.interfaces.emplace_back(line.substr(join.size()));
            return;
        }
        if (line.starts_with(leave)) {
            const std::string_view name = line.substr(leave.size());
            std::erase_if(from.interfaces, [&](const std::string& i) { return i == name; });
            from.closing = true;
            return;
        }
        if (line.empty())
            return;
        // Only frame lines go further: a client of Qt's plugin takes whatever it gets for one.
        const auto colon = line.find(':');
        const auto parsed =
            colon == std::string_view::npos ? std::nullopt : virtualbus::parseFrameLine(line.substr(colon + 1));
        if (!parsed) {
            refuse(from);
            return;
        }
        const std::string_view interface = line.substr(0, colon);
        const std::string_view body = line.substr(colon + 1);
        for (auto& to : m_clients) {
            // Never back to its origin; to every client of the same interface.
            if (to.get() == &from || to->fd < 0 ||
                std::find(to->interfaces.begin(), to->interfaces.end(), interface) == to->interfaces.end())
                continue;
            if (const auto queue = localQueue(*to)) {
                if (parsed->flexibleData)
                    queue->leaveAsideFlexibleData(parsed->frame.id);
                else
                    to->direct.push_back(parsed->frame);
                continue;
            }
            if (to->out.size() > kBacklogLimit) {
                m_report.dropped(to->peerPort);
                reportSoon();
                continue;
            }
            to->out.append(body);
            to->out.push_back('\n');
        }
    }

    void refuse(const Client& from)
    {
        m_report.refused(from.peerPort);
        reportSoon();
    }

    // Under the lock, on any thread.
    void reportSoon()
    {
        if (std::exchange(m_reportDue, true))
            return;
        QMetaObject::invokeMethod(
            this, [this] { report(); }, Qt::QueuedConnection);
    }

    void report()
    {
        std::lock_guard lock(m_mutex);
        const std::uint32_t now = systemClock().nowMs();
        for (const std::string& line : m_report.due(now))
            tellOnStandardError(line);
        if (const auto wait = m_report.untilDue(now))
            QTimer::singleShot(std::chrono::milliseconds(*wait), this, [this] { report(); });
        else
            m_reportDue = false;
    }

    void pushDirect(Client& client)
    {
        if (client.direct.empty())
            return;
        if (const auto queue = localQueue(client))
            queue->push(client.direct.data(), client.direct.size());
        client.direct.clear();
    }

    void finishFlushes()
    {
        std::lock_guard lock(m_mutex);
        for (auto& client : m_clients)
            if (std::exchange(client->flushDue, false))
                flush(*client);
        sweep();
    }

    // Shared: the client may let go of it meanwhile.
    std::shared_ptr<ReceiveQueue> localQueue(const Client& client) const
    {
        std::lock_guard lock(localClientsMutex);
        const auto it = localClients().find({client.peerPort, m_port});
        return it == localClients().end() ? nullptr : it->second;
    }

    void flush(Client& to)
    {
        if (to.fd < 0)
            return;
        const long n = sockets::writeSome(to.fd, to.out.data(), to.out.size());
        if (n < 0) {
            remove(to);
            return;
        }
        to.out.erase(0, static_cast<std::size_t>(n));
        to.writable->setEnabled(!to.out.empty());
        if (to.out.empty() && to.closing)
            remove(to);
    }

    // Marks the client gone; it leaves the list at the next sweep, so loops over it stay valid.
    void remove(Client& client)
    {
        drop(client);
        m_sweepDue = true;
    }

    static void drop(Client& client)
    {
        if (client.fd < 0)
            return;
        client.readable->setEnabled(false);
        client.writable->setEnabled(false);
        sockets::closeSocket(client.fd);
        client.fd = -1;
        client.interfaces.clear();
    }

    void sweep()
    {
        if (!m_sweepDue)
            return;
        m_sweepDue = false;
        // Notifiers are let go later: one of them may be the one whose signal runs now.
        for (auto& client : m_clients)
            if (client->fd < 0) {
                client->readable.release()->deleteLater();
                client->writable.release()->deleteLater();
            }
        std::erase_if(m_clients, [](const std::unique_ptr<Client>& c) { return c->fd < 0; });
    }

    int m_listenFd;
    std::uint16_t m_port;
    QSocketNotifier m_accept;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<Client>> m_clients;
    Client m_unseenSender; // the origin of what a client forwards before the hub accepted it
    bool m_sweepDue = false;
    HubReport m_report;
    bool m_reportDue = false; // a report is posted or waits on its timer
};

// I/O thread only; never destroyed before the threads stop.
std::map<std::uint16_t, Hub*>& hostedHubs()
{
    static auto* hosted = new std::map<std::uint16_t, Hub*>;
    return *hosted;
}

} // namespace

std::uint16_t hostVirtualHub(std::uint16_t port)
{
    if (port != 0 && hostedHubs().contains(port))
        return port;
    const int fd = sockets::listenLoopback(port);
    if (fd < 0)
        return 0;
    const std::uint16_t bound = sockets::localPort(fd);
    Hub* hub = nullptr;
    IoThread::hubs().call([&] { hub = new Hub(fd, bound); });
    hostedHubs().emplace(bound, hub);
    return bound;
}

LocalHub* localHub(const std::string& host, std::uint16_t port)
{
    // A hub listens on the IPv4 loopback address alone: another may hold the port elsewhere.
    if (host != "127.0.0.1")
        return nullptr;
    const auto it = hostedHubs().find(port);
    return it == hostedHubs().end() ? nullptr : it->second;
}

void addLocalClient(std::uint16_t clientPort, std::uint16_t hubPort, std::shared_ptr<ReceiveQueue> queue)
{
    std::lock_guard lock(localClientsMutex);
    localClients()[{clientPort, hubPort}] = std::move(queue);
}

void removeLocalClient(std::uint16_t clientPort, std::uint16_t hubPort)
{
    std::lock_guard lock(localClientsMutex);
    localClients().erase({clientPort, hubPort});
}

} // namespace platform::can
