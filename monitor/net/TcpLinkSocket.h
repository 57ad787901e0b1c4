// The data link's client socket on a non-blocking QTcpSocket of the GUI thread.
#pragma once

#include "monitor/core/link/LinkCycle.h"

#include <QObject>
#include <QString>
#include <QTcpSocket>

#include <cstdint>
#include <functional>
#include <span>

namespace monitor {

class TcpLinkSocket final : public QObject, public LinkSocket {
    Q_OBJECT
public:
    using ReceiveHandler = std::function<void(std::span<const std::uint8_t>)>;
    using LossHandler = std::function<void()>;

    TcpLinkSocket(QString host, std::uint16_t port, QObject* parent = nullptr);

    // Every block the socket receives, whole and in order.
    void setReceiveHandler(ReceiveHandler handler) { m_onReceive = std::move(handler); }
    // Called when a send could not be handed to the socket whole and the link was closed for it.
    void setSendFailedHandler(LossHandler handler) { m_onSendFailed = std::move(handler); }

    void open() override;
    void close() override;
    bool isConnected() const override;
    // A connection was asked for and has neither come up nor failed yet.
    bool connecting() const;
    void send(std::span<const std::uint8_t> block) override;
    // Hands what the socket still buffers to the operating system now; true when the link is up
    // and nothing is left.
    bool flushWrites();

    const QString& host() const { return m_host; }
    // The system's reason of the last socket error; empty before the first.
    const QString& lastError() const { return m_lastError; }
    std::uint16_t port() const { return m_port; }

private:
    void readAll();

    QString m_host;
    std::uint16_t m_port;
    QTcpSocket m_socket;
    QString m_lastError;
    ReceiveHandler m_onReceive;
    LossHandler m_onSendFailed;
};

} // namespace monitor
