// Start and stop of the server: the listening socket, its connections and one thread per
// configured bus service; the owner the services hand their values to. Main thread only.
#pragma once

#include "platform/sync/Synchronizer.h"
#include "platform/tick/Tick.h"
#include "server/ExchangeTables.h"
#include "server/Qel_srv.h"
#include "server/ServerConfig.h"
#include "server/ServiceFactory.h"

#include <QObject>
#include <QTimer>

#include <map>
#include <memory>
#include <string>
#include <vector>

class QTcpServer;
class QTcpSocket;

namespace server {

// The status line while the server is stopped: the tables stand still until "Старт".
inline constexpr const char* kStoppedText = "Сервер остановлен: соединения не принимаются, сервисы не работают "
                                            "(«Старт» в меню «Файл» запускает его)";

class ServerEngine : public QObject, public TQelSrvOwner {
public:
    explicit ServerEngine(std::string iniPath, ServiceFactory factory = DefaultServiceFactory(),
                          const platform::Clock& clock = platform::systemClock(), QObject* parent = nullptr);
    ~ServerEngine() override;

    // Starts the services of a reading of the INI file and activates the socket; returns the
    // settings read. A socket that cannot listen leaves the server running without connections
    // and says why in ListenError until the next start.
    ServerSettings StartServer(const ServerConfig& config);
    // The same from a reading of the INI file now.
    ServerSettings StartServer();
    void StopServer();
    bool Running() const { return m_running; }
    // The port the socket listens on, 0 when it does not.
    quint16 ListeningPort() const;
    std::string ListeningAddress() const;
    // Why the last start could not listen, naming the address and port; empty when it listens.
    const std::string& ListenError() const { return m_listenError; }
    // What the user is to know now, a line each: that the server is stopped, the listening
    // socket, what of the INI file the last start could not use, every service's bus or port fault, refused writes and bad replies, the clients'
    // writes given up. Empty when all is well.
    std::vector<std::string> StatusLines() const;

    ExchangeTables& Tables() { return m_tables; }
    const std::vector<std::unique_ptr<TQelSrv>>& Services() const { return m_Services; }
    // Bytes of replies the connections hold that their clients have not taken yet.
    qint64 UnsentReplyBytes() const;

    void ExchangeWithService(std::uint32_t serviceNo, qel_msg_map& cycleData) override;
    platform::Synchronizer& MainThread() override { return m_sync; }

    // Closes the connections whose client went silent or stopped taking its replies; a timer
    // runs it often enough for the settings' times.
    void SweepClients();
    // Tells standard error what changed since the last look (at most once a second, by a timer):
    // the services' health, their refused writes and bad replies, the clients' writes given up.
    void ReportServiceHealth();

    // A client's input is worked on this much at a time, so that many busy clients together
    // leave the event loop to the others and to the hand-overs between their slices.
    static constexpr qint64 kReadSliceBytes = 4 * 1024;
    // The most a request holds: the writes the server keeps waiting for one client and a control
    // record. A client with more than this received and not yet worked on floods: it is dropped at
    // once, and the system lets go of what it holds of it.
    static constexpr qint64 kMaxRequestBytes = qint64(WriteLimits{}.PerClient + 1) * qint64(qel::QEL_MSG_SIZE);
    // What the system holds of a client's input before it holds the client back: more than a
    // request, so that a flood shows, and little enough that the clients together cannot add up.
    static constexpr int kReceiveBufferBytes = 64 * 1024;
    // The most clients connected at once; fewer when the process may open fewer descriptors
    // (some are kept for the services and files). A client past it takes the place of the one
    // that has been silent longest.
    static constexpr std::size_t kMaxClients = 1024;
    static constexpr std::size_t kReservedDescriptors = 64;
    // The clients it serves at once, within the process's limit of open descriptors.
    static std::size_t ClientCapacity();

private:
    class Connection;

    void ReportHealthOf(const TQelSrv& service);
    void ServerAccept();
    void ReadSlice(QTcpSocket* socket);
    // Resets the connection, so that the system lets go at once of what it holds in both ways.
    void ResetConnection(QTcpSocket* socket);
    void MakeRoomForClient();
    void DropConnection(QTcpSocket* socket);
    void GiveMemoryBack();

    std::string m_iniPath;
    ServiceFactory m_factory;
    const platform::Clock& m_clock;
    platform::Synchronizer m_sync;
    ExchangeTables m_tables;
    QTcpServer* m_Server;
    std::map<QTcpSocket*, std::unique_ptr<Connection>> m_connections;
    std::vector<std::unique_ptr<TQelSrv>> m_Services;
    ServerSettings m_settings;
    bool m_running = false;
    std::string m_listenError;
    std::vector<std::string> m_configFaults; // of the last start, each naming its section, key and value
    QTimer m_sweep;
    QTimer m_healthReport;
    std::map<std::uint32_t, ServiceHealth> m_reportedHealth; // by service number
    std::uint64_t m_reportedGivenUp = 0;
    std::size_t m_capacity = kMaxClients;
    std::uint64_t m_floodingClients = 0; // dropped for sending more than a request
    std::uint64_t m_reportedFlooding = 0;
    std::uint64_t m_crowdedOut = 0; // dropped to make room for a new client past the capacity
    std::uint64_t m_reportedCrowdedOut = 0;
    bool m_trimQueued = false;
};

} // namespace server
