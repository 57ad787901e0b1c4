#include "server/ServerEngine.h"

#include "platform/ini/IniFile.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace server {

class ServerEngine::Connection final : public ClientSocket {
public:
    explicit Connection(QTcpSocket* socket) : m_socket(socket) {}
    void sendBlock(std::span<const std::uint8_t> block) override
    {
        // The socket keeps what it could not send yet and sends it whole; a client that leaves
        // too much unread is cut off later rather than sent part of a record.
        if (m_socket->bytesToWrite() + static_cast<qint64>(block.size()) > kMaxUnsentReplyBytes) {
            QMetaObject::invokeMethod(m_socket, &QTcpSocket::abort, Qt::QueuedConnection);
            return;
        }
        m_socket->write(reinterpret_cast<const char*>(block.data()), static_cast<qint64>(block.size()));
    }

private:
    QTcpSocket* m_socket;
};

ServerEngine::ServerEngine(std::string iniPath, ServiceFactory factory, QObject* parent)
    : QObject(parent), m_iniPath(std::move(iniPath)), m_factory(std::move(factory)), m_Server(new QTcpServer(this))
{
    connect(m_Server, &QTcpServer::newConnection, this, &ServerEngine::ServerAccept);
}

ServerEngine::~ServerEngine() { StopServer(); }

quint16 ServerEngine::ListeningPort() const { return m_Server->isListening() ? m_Server->serverPort() : 0; }

std::string ServerEngine::ListeningAddress() const
{
    return m_Server->isListening() ? m_Server->serverAddress().toString().toStdString() : std::string();
}

ServerSettings ServerEngine::StartServer()
{
    const platform::IniFile ini(m_iniPath);
    const ServerSettings settings = ReadServerSettings(ini);
    if (m_running)
        return settings;
    for (const ServiceSection& section : ReadServiceSections(ini)) {
        std::unique_ptr<TQelSrv> service = m_factory(section.Kind);
        if (!service)
            continue;
        service->Configure(section.Port, section.ServiceNo, this);
        m_Services.push_back(std::move(service));
    }
    for (const auto& service : m_Services)
        service->Start();

    m_listenError.clear();
    const std::string where = settings.Addr + ":" + std::to_string(settings.Port);
    QHostAddress address;
    if (!address.setAddress(QString::fromStdString(settings.Addr)))
        m_listenError = "QelServer cannot listen on " + where + ": [SERVER] ADDR is no IP address";
    else if (!m_Server->listen(address, settings.Port))
        m_listenError = "QelServer cannot listen on " + where + ": " + m_Server->errorString().toStdString();
    m_running = true;
    return settings;
}

void ServerEngine::StopServer()
{
    if (!m_running)
        return;
    m_running = false;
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
        service.reset();
    }
    m_Services.clear();
}

void ServerEngine::ExchangeWithService(std::uint32_t serviceNo, qel_msg_map& cycleData)
{
    m_tables.ExchangeWithService(serviceNo, cycleData);
}

void ServerEngine::ServerAccept()
{
    while (QTcpSocket* socket = m_Server->nextPendingConnection()) {
        auto connection = std::make_unique<Connection>(socket);
        Connection* client = connection.get();
        m_connections.emplace(socket, std::move(connection));
        m_tables.ServerClientConnect(client);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, client] {
            const QByteArray bytes = socket->readAll();
            m_tables.ServerClientRead(
                client, std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()), bytes.size()));
        });
        connect(socket, &QTcpSocket::errorOccurred, this, [this, client] { m_tables.ServerClientError(client); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { DropConnection(socket); });
    }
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
}

} // namespace server
