// The query server: answers outside programs' text queries on a TCP port of its own, on the GUI
// thread. Every read is one command; texts cross the wire in Windows-1251 without line ends.
#pragma once

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

class QTcpSocket;

namespace monitor {

class QueryServer final : public QObject {
    Q_OBJECT
public:
    // The UTF-8 reply to one command, none for a text that is not a command.
    using Answer = std::function<std::optional<std::string>(std::string_view command)>;

    // A client that asks on while it leaves more than this of its replies unread is dropped; a
    // client that has read everything always gets its next reply, however long.
    static constexpr qint64 kMaxUnsentPerClient = 1 << 20;
    // The same for all clients together, so many stalled clients cannot add up.
    static constexpr qint64 kMaxUnsentTotal = 16 << 20;

    explicit QueryServer(Answer answer, QObject* parent = nullptr);

    // Only clients that can reach address are served; false when the port cannot be taken.
    bool listen(const QHostAddress& address, std::uint16_t port);
    // Why the last listen failed, as the system said it.
    QString errorString() const { return m_server.errorString(); }
    bool isListening() const { return m_server.isListening(); }
    std::uint16_t port() const { return m_server.serverPort(); }
    QHostAddress address() const { return m_server.serverAddress(); }

    // The bytes of replies that the clients have not taken yet.
    qint64 unsentBytes() const { return m_unsentTotal; }

private:
    void accept();
    void serve(QTcpSocket& client);
    void drop(QTcpSocket& client);
    void forget(QTcpSocket* client);

    Answer m_answer;
    // Declared before the server, whose clients' last signals still find them when it goes.
    std::unordered_map<QTcpSocket*, qint64> m_unsent;
    qint64 m_unsentTotal = 0;
    QTcpServer m_server;
};

} // namespace monitor
