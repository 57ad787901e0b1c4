#include "monitor/net/QueryServer.h"

#include "platform/codepage/Codepage.h"

#include <QTcpSocket>

#include <sys/socket.h>

namespace monitor {

QueryServer::QueryServer(Answer answer, QObject* parent) : QObject(parent), m_answer(std::move(answer))
{
    connect(&m_server, &QTcpServer::newConnection, this, &QueryServer::accept);
}

bool QueryServer::listen(const QHostAddress& address, std::uint16_t port) { return m_server.listen(address, port); }

void QueryServer::accept()
{
    while (QTcpSocket* client = m_server.nextPendingConnection()) {
        m_unsent.emplace(client, 0);
        connect(client, &QTcpSocket::readyRead, this, [this, client] { serve(*client); });
        connect(client, &QTcpSocket::bytesWritten, this, [this, client](qint64 bytes) {
            if (const auto it = m_unsent.find(client); it != m_unsent.end()) {
                it->second -= bytes;
                m_unsentTotal -= bytes;
            }
        });
        // A failing client is dropped without a word; the others go on.
        connect(client, &QTcpSocket::errorOccurred, client, &QTcpSocket::abort);
        connect(client, &QTcpSocket::disconnected, this, [this, client] {
            forget(client);
            client->deleteLater();
        });
    }
}

void QueryServer::serve(QTcpSocket& client)
{
    const QByteArray bytes = client.readAll();
    const auto it = m_unsent.find(&client);
    if (it == m_unsent.end())
        return; // dropped, and on its way out
    // The commands are ASCII, so the Windows-1251 bytes compare as they are.
    const std::optional<std::string> reply =
        m_answer(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (!reply || reply->empty())
        return;
    const std::string wire = platform::fromUtf8(*reply, platform::Codepage::Windows1251);
    const auto size = static_cast<qint64>(wire.size());
    qint64& unsent = it->second;
    if (unsent > 0 && (unsent + size > kMaxUnsentPerClient || m_unsentTotal + size > kMaxUnsentTotal)) {
        drop(client);
        return;
    }
    // Counted before the write, which may already report bytes taken by the system.
    unsent += size;
    m_unsentTotal += size;
    client.write(wire.data(), size);
}

void QueryServer::drop(QTcpSocket& client)
{
    forget(&client);
    // The system resets the connection and lets go of what it still holds for the client, instead
    // of trying to deliver it for minutes to a peer that does not read.
    const linger resetAtClose{1, 0};
    ::setsockopt(int(client.socketDescriptor()), SOL_SOCKET, SO_LINGER, &resetAtClose, sizeof resetAtClose);
    // Not inside the socket's own read signal.
    QMetaObject::invokeMethod(&client, &QTcpSocket::abort, Qt::QueuedConnection);
}

void QueryServer::forget(QTcpSocket* client)
{
    if (const auto it = m_unsent.find(client); it != m_unsent.end()) {
        m_unsentTotal -= it->second;
        m_unsent.erase(it);
    }
}

} // namespace monitor
