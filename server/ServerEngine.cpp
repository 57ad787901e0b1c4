#include "server/ServerEngine.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <linux/tcp.h>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace server {

namespace {

// A peer that vanished without a word (its computer off, its cable out) is found within about
// 11 s even while the connection has nothing to send.
constexpr int kKeepAliveIdleS = 5;
constexpr int kKeepAliveIntervalS = 2;
constexpr int kKeepAliveProbes = 3;

void enableKeepAlive(QTcpSocket& socket)
{
    socket.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    const auto fd = static_cast<int>(socket.socketDescriptor());
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &kKeepAliveIdleS, sizeof kKeepAliveIdleS);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &kKeepAliveIntervalS, sizeof kKeepAliveIntervalS);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &kKeepAliveProbes, sizeof kKeepAliveProbes);
}

// The system holds this little of a reply a client has not taken: the rest waits in the server,
// where the next reply waits too and keeps only the latest value of each key, so that a client
// that reads slowly reads recent values instead of a queue of old replies.
constexpr int kSendBufferBytes = 32 * 1024;

// What the peer has acknowledged of the bytes sent to it: it grows as its client reads (in steps
// as large as half the client's receive buffer), and not at all while its client takes nothing.
std::uint64_t acknowledgedBytes(const QTcpSocket& socket)
{
    tcp_info info{};
    socklen_t size = sizeof info;
    if (::getsockopt(static_cast<int>(socket.socketDescriptor()), IPPROTO_TCP, TCP_INFO, &info, &size) != 0)
        return 0;
    return info.tcpi_bytes_acked;
}

// What the client sent that the system holds and the socket has not yet read from it.
qint64 unreadInSystem(const QTcpSocket& socket)
{
    int unread = 0;
    return ::ioctl(static_cast<int>(socket.socketDescriptor()), FIONREAD, &unread) == 0 ? unread : 0;
}

std::string listenFailure(QAbstractSocket::SocketError error, const QString& systemText)
{
    switch (error) {
    case QAbstractSocket::AddressInUseError:
        return "порт уже занят другой программой (нужен свободный порт от 1 до 65535)";
    case QAbstractSocket::SocketAddressNotAvailableError:
        return "адрес не принадлежит этому компьютеру (нужен адрес одной из его сетей, 127.0.0.1 или 0.0.0.0)";
    case QAbstractSocket::SocketAccessError: return "нет прав на этот порт (порты ниже 1024 — только с правами)";
    default: return "ошибка сети (" + systemText.toStdString() + ")";
    }
}

std::string serviceLine(std::uint32_t serviceNo, const std::string& text)
{
    return "Сервис " + std::to_string(serviceNo) + ": " + text;
}

// What a count says on the window's panel, and what came of it in the last second on stderr.
std::string countText(const std::string& what, std::uint64_t total) { return what + ": " + std::to_string(total); }
std::string newCountText(const std::string& what, std::uint64_t told, std::uint64_t total, const std::string& note = {})
{
    return what + " за секунду: " + std::to_string(total - told) + " (всего " + std::to_string(total) +
           (note.empty() ? "" : "; " + note) + ")";
}

void tell(const std::string& line) { std::fprintf(stderr, "QelServer: %s\n", line.c_str()); }

constexpr const char* kRefusedWrites = "шина не приняла записей";
constexpr const char* kBadReplies = "ответов устройства неверной длины";
constexpr const char* kGivenUpWrites = "Записей клиентов отброшено";
constexpr const char* kFloodingClients = "Клиентов отключено за поток данных";
constexpr const char* kCrowdedOutClients = "Клиентов отключено ради новых";

std::string floodingNote()
{
    return "необработанного от клиента не более " + std::to_string(ServerEngine::kMaxRequestBytes) +
           " байт, это запрос из записи управления и " + std::to_string(WriteLimits{}.PerClient) + " записей";
}
std::string crowdedOutNote(std::size_t capacity)
{
    return "клиентов не более " + std::to_string(capacity) +
           "; уступает тот, кто дольше всех молчит, и прежде тот, кто не прислал ничего";
}

std::string givenUpLimits(const WriteLimits& limits)
{
    return "ожидают не более " + std::to_string(limits.PerClient) + " от клиента и " + std::to_string(limits.Total) +
           " всего";
}

} // namespace

class ServerEngine::Connection final : public ClientSocket {
public:
    Connection(QTcpSocket* socket, const platform::Clock& clock)
        : m_socket(socket), m_clock(clock), m_heardMs(clock.nowMs()), m_progressMs(m_heardMs)
    {
    }

    void sendBlock(std::span<const std::uint8_t> block) override
    {
        // The socket sends it whole; a backlog starts its stall time now.
        if (!Backlogged())
            m_progressMs = m_clock.nowMs();
        m_socket->write(reinterpret_cast<const char*>(block.data()), static_cast<qint64>(block.size()));
    }
    bool Backlogged() const override { return m_socket->bytesToWrite() > 0; }

    void Heard(std::uint32_t nowMs)
    {
        m_heardMs = nowMs;
        m_spoke = true;
    }
    // The larger, the sooner it gives way to a new client past the capacity: one that never sent
    // anything before one that did, and among them the one silent longest.
    std::pair<bool, std::uint32_t> GiveWayRank(std::uint32_t nowMs) const { return {!m_spoke, nowMs - m_heardMs}; }
    // Its client has taken something since the last look.
    void LookForProgress(std::uint32_t nowMs)
    {
        const std::uint64_t acknowledged = acknowledgedBytes(*m_socket);
        if (acknowledged != m_acknowledged)
            m_progressMs = nowMs;
        m_acknowledged = acknowledged;
    }
    // Its client sent nothing for too long, or has taken nothing of a reply for too long.
    bool Expired(std::uint32_t nowMs, const ServerSettings& settings) const
    {
        return platform::elapsed(m_heardMs, nowMs, settings.ClientSilenceMs) ||
               (Backlogged() && platform::elapsed(m_progressMs, nowMs, settings.ClientStallMs));
    }
    qint64 Unsent() const { return m_socket->bytesToWrite(); }

private:
    QTcpSocket* m_socket;
    const platform::Clock& m_clock;
    std::uint32_t m_heardMs;
    std::uint32_t m_progressMs;
    std::uint64_t m_acknowledged = 0;
    bool m_spoke = false;
};

ServerEngine::ServerEngine(std::string iniPath, ServiceFactory factory, const platform::Clock& clock, QObject* parent)
    : QObject(parent),
      m_iniPath(std::move(iniPath)),
      m_factory(std::move(factory)),
      m_clock(clock),
      m_Server(new QTcpServer(this))
{
    connect(m_Server, &QTcpServer::newConnection, this, &ServerEngine::ServerAccept);
    connect(&m_sweep, &QTimer::timeout, this, &ServerEngine::SweepClients);
    connect(&m_healthReport, &QTimer::timeout, this, &ServerEngine::ReportServiceHealth);
    m_healthReport.setInterval(1000);
}

ServerEngine::~ServerEngine()
{
    StopServer();
    // The writes still waiting for their service end with the program: they are given up, and told.
    m_tables.GiveUpWaitingWrites();
    ReportServiceHealth();
}

quint16 ServerEngine::ListeningPort() const { return m_Server->isListening() ? m_Server->serverPort() : 0; }

std::string ServerEngine::ListeningAddress() const
{
    return m_Server->isListening() ? m_Server->serverAddress().toString().toStdString() : std::string();
}

ServerSettings ServerEngine::StartServer() { return StartServer(ReadServerConfig(m_iniPath)); }

ServerSettings ServerEngine::StartServer(const ServerConfig& config)
{
    const ServerSettings& settings = config.Server;
    if (m_running)
        return settings;
    m_settings = settings;
    // Told once a start, and shown until the next: each start reads the file again.
    m_configFaults = config.Faults;
    for (const std::string& fault : m_configFaults)
        tell(fault);
    for (const ServiceSection& section : config.Services) {
        std::unique_ptr<TQelSrv> service = m_factory(section.Kind);
        if (!service)
            continue;
        service->Configure(section.Port, section.ServiceNo, this);
        m_Services.push_back(std::move(service));
    }
    for (const auto& service : m_Services)
        service->Start();
    m_capacity = ClientCapacity();
    m_reportedHealth.clear();
    m_healthReport.start();

    m_listenError.clear();
    const std::string fault = !config.FileFault.empty()   ? config.FileFault
                              : !config.PortFault.empty() ? config.PortFault
                                                          : config.AddrFault;
    if (!fault.empty())
        m_listenError = "Невозможно принимать соединения: " + fault;
    else if (!m_Server->listen(QHostAddress(QString::fromStdString(settings.Addr)), settings.Port))
        m_listenError = "Невозможно принимать соединения на " + settings.Addr + ":" + std::to_string(settings.Port) +
                        " ([SERVER] ADDR и PORT в " + m_iniPath +
                        "): " + listenFailure(m_Server->serverError(), m_Server->errorString());
    else // the connections it accepts take the size over
        ::setsockopt(static_cast<int>(m_Server->socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &kReceiveBufferBytes,
                     sizeof kReceiveBufferBytes);
    m_sweep.start(static_cast<int>(
        std::clamp<std::uint32_t>(std::min(settings.ClientSilenceMs, settings.ClientStallMs) / 4, 10, 1000)));
    m_running = true;
    return settings;
}

void ServerEngine::StopServer()
{
    if (!m_running)
        return;
    m_running = false;
    m_sweep.stop();
    m_healthReport.stop();
    m_Server->close();
    auto connections = std::move(m_connections);
    for (auto& [socket, connection] : connections) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    m_tables.FreeClients();
    // The records go only now: the tables held pointers to them until FreeClients.
    connections.clear();
    for (auto& service : m_Services) {
        service->terminate();
        service->waitFor(m_sync);
        // What it could not send before it ended is told before it goes.
        ReportHealthOf(*service);
        service.reset();
    }
    m_Services.clear();
    GiveMemoryBack();
}

std::vector<std::string> ServerEngine::StatusLines() const
{
    std::vector<std::string> lines;
    if (!m_running)
        lines.push_back(kStoppedText);
    if (!m_listenError.empty())
        lines.push_back(m_listenError);
    lines.insert(lines.end(), m_configFaults.begin(), m_configFaults.end());
    for (const auto& service : m_Services) {
        const ServiceHealth health = service->Health();
        if (!health.Fault.empty())
            lines.push_back(serviceLine(service->GetServiceNo(), health.Fault));
        if (health.RefusedWrites > 0)
            lines.push_back(serviceLine(service->GetServiceNo(), countText(kRefusedWrites, health.RefusedWrites)));
        if (health.BadReplies > 0)
            lines.push_back(serviceLine(service->GetServiceNo(), countText(kBadReplies, health.BadReplies)));
    }
    const WaitingWrites& waiting = m_tables.PendingSdos();
    if (waiting.Dropped() > 0)
        lines.push_back(countText(kGivenUpWrites, waiting.Dropped()) + " (" + givenUpLimits(waiting.Limits()) + ")");
    if (m_floodingClients > 0)
        lines.push_back(countText(kFloodingClients, m_floodingClients) + " (" + floodingNote() + ")");
    if (m_crowdedOut > 0)
        lines.push_back(countText(kCrowdedOutClients, m_crowdedOut) + " (" + crowdedOutNote(m_capacity) + ")");
    return lines;
}

qint64 ServerEngine::UnsentReplyBytes() const
{
    qint64 unsent = 0;
    for (const auto& [socket, connection] : m_connections)
        unsent += connection->Unsent();
    return unsent;
}

void ServerEngine::ExchangeWithService(std::uint32_t serviceNo, qel_msg_map& cycleData)
{
    m_tables.ExchangeWithService(serviceNo, cycleData);
}

std::size_t ServerEngine::ClientCapacity()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return kMaxClients;
    // Each client takes one descriptor; a process out of them could not even accept to refuse.
    return limit.rlim_cur > kReservedDescriptors + 1
               ? std::min<std::size_t>(kMaxClients, limit.rlim_cur - kReservedDescriptors)
               : 1;
}

void ServerEngine::ServerAccept()
{
    while (QTcpSocket* socket = m_Server->nextPendingConnection()) {
        if (m_connections.size() >= m_capacity)
            MakeRoomForClient();
        enableKeepAlive(*socket);
        socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, kSendBufferBytes);
        // Bytes beyond a slice wait in the system, which holds the client back.
        socket->setReadBufferSize(kReadSliceBytes);
        auto connection = std::make_unique<Connection>(socket, m_clock);
        Connection* client = connection.get();
        m_connections.emplace(socket, std::move(connection));
        m_tables.ServerClientConnect(client);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { ReadSlice(socket); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket, client] {
            if (socket->bytesToWrite() == 0)
                m_tables.SocketDrained(client);
        });
        connect(socket, &QTcpSocket::errorOccurred, this, [this, client] { m_tables.ServerClientError(client); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { DropConnection(socket); });
    }
}

void ServerEngine::ReadSlice(QTcpSocket* socket)
{
    const auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    // Judged before any of it is worked on: a flood costs no more than the look.
    if (socket->bytesAvailable() + unreadInSystem(*socket) > kMaxRequestBytes) {
        ++m_floodingClients;
        ResetConnection(socket);
        return;
    }
    // The read buffer holds at most a slice: the socket reads the rest from the system on a
    // later turn of the event loop and tells it by readyRead again.
    const QByteArray bytes = socket->read(kReadSliceBytes);
    if (bytes.isEmpty())
        return;
    Connection* client = it->second.get();
    client->Heard(m_clock.nowMs());
    const std::span received(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                             static_cast<std::size_t>(bytes.size()));
    // One answer to all that had come, once the last slice of it is worked on: a client that
    // sends its next request after the answer has never more than a request waiting.
    if (socket->bytesAvailable() + unreadInSystem(*socket) > 0)
        m_tables.TakeRecords(client, received);
    else
        m_tables.ServerClientRead(client, received);
}

void ServerEngine::SweepClients()
{
    const std::uint32_t now = m_clock.nowMs();
    std::vector<QTcpSocket*> expired;
    for (const auto& [socket, connection] : m_connections) {
        connection->LookForProgress(now);
        if (connection->Expired(now, m_settings))
            expired.push_back(socket);
    }
    for (QTcpSocket* socket : expired)
        ResetConnection(socket);
}

void ServerEngine::MakeRoomForClient()
{
    const std::uint32_t now = m_clock.nowMs();
    const auto givingWay =
        std::max_element(m_connections.begin(), m_connections.end(), [now](const auto& a, const auto& b) {
            return a.second->GiveWayRank(now) < b.second->GiveWayRank(now);
        });
    if (givingWay == m_connections.end())
        return;
    ++m_crowdedOut;
    ResetConnection(givingWay->first);
}

void ServerEngine::ResetConnection(QTcpSocket* socket)
{
    const linger resetAtClose{1, 0};
    ::setsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &resetAtClose,
                 sizeof resetAtClose);
    DropConnection(socket);
    // Not inside the socket's own signals, one of which may be running.
    QMetaObject::invokeMethod(socket, &QTcpSocket::abort, Qt::QueuedConnection);
}

void ServerEngine::ReportHealthOf(const TQelSrv& service)
{
    const ServiceHealth now = service.Health();
    ServiceHealth& told = m_reportedHealth[service.GetServiceNo()];
    const std::uint32_t no = service.GetServiceNo();
    if (now.Fault != told.Fault)
        tell(serviceLine(no, now.Fault.empty() ? "«" + service.GetPortName() + "» снова в работе" : now.Fault));
    if (now.RefusedWrites > told.RefusedWrites)
        tell(serviceLine(no, newCountText(kRefusedWrites, told.RefusedWrites, now.RefusedWrites)));
    if (now.BadReplies > told.BadReplies)
        tell(serviceLine(no, newCountText(kBadReplies, told.BadReplies, now.BadReplies)));
    told = now;
}

void ServerEngine::ReportServiceHealth()
{
    for (const auto& service : m_Services)
        ReportHealthOf(*service);
    const WaitingWrites& waiting = m_tables.PendingSdos();
    if (waiting.Dropped() > m_reportedGivenUp)
        tell(newCountText(kGivenUpWrites, m_reportedGivenUp, waiting.Dropped(), givenUpLimits(waiting.Limits())));
    m_reportedGivenUp = waiting.Dropped();
    if (m_floodingClients > m_reportedFlooding)
        tell(newCountText(kFloodingClients, m_reportedFlooding, m_floodingClients, floodingNote()));
    m_reportedFlooding = m_floodingClients;
    if (m_crowdedOut > m_reportedCrowdedOut)
        tell(newCountText(kCrowdedOutClients, m_reportedCrowdedOut, m_crowdedOut, crowdedOutNote(m_capacity)));
    m_reportedCrowdedOut = m_crowdedOut;
}

void ServerEngine::DropConnection(QTcpSocket* socket)
{
    const auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    m_tables.ServerClientDisconnect(it->second.get());
    m_connections.erase(it);
    socket->disconnect(this);
    socket->deleteLater();
    GiveMemoryBack();
}

// The pending values and replies of a dropped client are freed, but the allocator keeps freed
// memory for later; once the sockets are deleted too (on a later turn), the free memory goes back.
void ServerEngine::GiveMemoryBack()
{
    if (m_trimQueued)
        return;
    m_trimQueued = true;
    QTimer::singleShot(100, this, [this] {
        m_trimQueued = false;
        ::malloc_trim(0);
    });
}

} // namespace server
