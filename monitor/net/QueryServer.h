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

class QTcpSocket;

namespace monitor {

class QueryServer final : public QObject {
    Q_OBJECT
public:
    // The UTF-8 reply to one command, none for a text that is not a command.
    using Answer = std::function<std::optional<std::string>(std::string_view command)>;

    explicit QueryServer(Answer answer, QObject* parent = nullptr);

    // Only clients that can reach address are served; false when the port cannot be taken.
    bool listen(const QHostAddress& address, std::uint16_t port);
    bool isListening() const { return m_server.isListening(); }
    std::uint16_t port() const { return m_server.serverPort(); }
    QHostAddress address() const { return m_server.serverAddress(); }

private:
    void accept();
    void serve(QTcpSocket& client);

    Answer m_answer;
    QTcpServer m_server;
};

} // namespace monitor
