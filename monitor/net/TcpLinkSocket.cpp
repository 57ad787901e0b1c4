#include "monitor/net/TcpLinkSocket.h"

#include <QByteArray>

namespace monitor {

TcpLinkSocket::TcpLinkSocket(QString host, std::uint16_t port, QObject* parent)
    : QObject(parent), m_host(std::move(host)), m_port(port)
{
    connect(&m_socket, &QTcpSocket::readyRead, this, &TcpLinkSocket::readAll);
    // Errors end the connection quietly; the cycle sees the loss at its next check.
    connect(&m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        m_lastError = m_socket.errorString();
        m_socket.abort();
    });
}

void TcpLinkSocket::open()
{
    if (m_socket.state() != QAbstractSocket::UnconnectedState)
        m_socket.abort();
    m_socket.connectToHost(m_host, m_port);
}

void TcpLinkSocket::close()
{
    // abort(), not close(): bytes still buffered for a dead link must not reach the next one.
    m_socket.abort();
}

bool TcpLinkSocket::isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }

bool TcpLinkSocket::connecting() const
{
    return m_socket.state() == QAbstractSocket::HostLookupState || m_socket.state() == QAbstractSocket::ConnectingState;
}

void TcpLinkSocket::send(std::span<const std::uint8_t> block)
{
    const auto size = static_cast<qint64>(block.size());
    const qint64 written = m_socket.write(reinterpret_cast<const char*>(block.data()), size);
    if (written == size)
        return;
    // A partial record would shift every key after it on the server: drop the link instead.
    m_socket.abort();
    if (m_onSendFailed)
        m_onSendFailed();
}

bool TcpLinkSocket::flushWrites()
{
    if (!isConnected())
        return false;
    m_socket.flush();
    return m_socket.bytesToWrite() == 0;
}

void TcpLinkSocket::readAll()
{
    const QByteArray bytes = m_socket.readAll();
    if (bytes.isEmpty() || !m_onReceive)
        return;
    m_onReceive({reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())});
}

} // namespace monitor
