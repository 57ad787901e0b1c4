// Start and stop of the server: the listening socket, its connections and one thread per
// configured bus service; the owner the services hand their values to. Main thread only.
#pragma once

#include "platform/sync/Synchronizer.h"
#include "server/ExchangeTables.h"
#include "server/Qel_srv.h"
#include "server/ServerConfig.h"
#include "server/ServiceFactory.h"

#include <QObject>

#include <map>
#include <memory>
#include <string>
#include <vector>

class QTcpServer;
class QTcpSocket;

namespace server {

class ServerEngine : public QObject, public TQelSrvOwner {
public:
    explicit ServerEngine(std::string iniPath, ServiceFactory factory = DefaultServiceFactory(),
                          QObject* parent = nullptr);
    ~ServerEngine() override;

    // Reads the INI file again, starts its services and activates the socket; returns the
    // settings read. A socket that cannot listen leaves the server running without connections
    // and says why in ListenError until the next start.
    ServerSettings StartServer();
    void StopServer();
    bool Running() const { return m_running; }
    // The port the socket listens on, 0 when it does not.
    quint16 ListeningPort() const;
    std::string ListeningAddress() const;
    // Why the last start could not listen, naming the address and port; empty when it listens.
    const std::string& ListenError() const { return m_listenError; }

    ExchangeTables& Tables() { return m_tables; }
    const std::vector<std::unique_ptr<TQelSrv>>& Services() const { return m_Services; }

    void ExchangeWithService(std::uint32_t serviceNo, qel_msg_map& cycleData) override;
    platform::Synchronizer& MainThread() override { return m_sync; }

    // A reply that a client leaves unread beyond this closes its connection.
    static constexpr qint64 kMaxUnsentReplyBytes = 8 * 1024 * 1024;

private:
    class Connection;

    void ServerAccept();
    void DropConnection(QTcpSocket* socket);

    std::string m_iniPath;
    ServiceFactory m_factory;
    platform::Synchronizer m_sync;
    ExchangeTables m_tables;
    QTcpServer* m_Server;
    std::map<QTcpSocket*, std::unique_ptr<Connection>> m_connections;
    std::vector<std::unique_ptr<TQelSrv>> m_Services;
    bool m_running = false;
    std::string m_listenError;
};

} // namespace server
