/*
 * Turns a link's connects and failures into queue statuses and, after a loss, into one delayed
 * reopen; a reopen that fails too comes back through failed and sets the next.
 */
#include "platform/can/LinkRecovery.h"

#include <QTimer>

namespace platform::can {

namespace {
constexpr int kReconnectDelayMs = 100;
} // namespace

LinkRecovery::LinkRecovery(QObject* owner, std::shared_ptr<ReceiveQueue> queue, bool reconnect,
                           std::function<void()> reopen)
    : m_owner(owner), m_queue(std::move(queue)), m_reconnect(reconnect), m_reopen(std::move(reopen))
{
}

void LinkRecovery::connected()
{
    m_everConnected = true;
    m_queue->setStatus(LinkStatus::Connected);
}

void LinkRecovery::failed()
{
    if (!m_everConnected) {
        m_queue->setStatus(LinkStatus::Failed);
        return;
    }
    m_queue->setStatus(LinkStatus::Lost);
    // One retry at a time: a further failure within the delay would otherwise start a second
    // reopen.
    if (m_reconnect && !m_retryPending) {
        m_retryPending = true;
        QTimer::singleShot(kReconnectDelayMs, m_owner, [this] {
            m_retryPending = false;
            m_reopen();
        });
    }
}

} // namespace platform::can
