#include "monitor/net/QueryServer.h"

#include "platform/codepage/Codepage.h"

#include <QTcpSocket>

namespace monitor {

QueryServer::QueryServer(Answer answer, QObject* parent) : QObject(parent), m_answer(std::move(answer))
{
    connect(&m_server, &QTcpServer::newConnection, this, &QueryServer::accept);
}

bool QueryServer::listen(const QHostAddress& address, std::uint16_t port) { return m_server.listen(address, port); }

void QueryServer::accept()
{
    while (QTcpSocket* client = m_server.nextPendingConnection()) {
        connect(client, &QTcpSocket::readyRead, this, [this, client] { serve(*client); });
        // A failing client is dropped without a word; the others go on.
        connect(client, &QTcpSocket::errorOccurred, client, &QTcpSocket::abort);
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    }
}

void QueryServer::serve(QTcpSocket& client)
{
    const QByteArray bytes = client.readAll();
    // The commands are ASCII, so the Windows-1251 bytes compare as they are.
    const std::optional<std::string> reply = m_answer(std::string_view(bytes.constData(), bytes.size()));
    if (!reply || reply->empty())
        return;
    const std::string wire = platform::fromUtf8(*reply, platform::Codepage::Windows1251);
    client.write(wire.data(), static_cast<qint64>(wire.size()));
}

} // namespace monitor
