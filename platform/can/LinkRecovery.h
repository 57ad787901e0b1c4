// What a link of the I/O thread does about its bus's state: a bus that fails before it ever
// connected is missing; one that goes away later is lost, and reopened every 100 ms when the
// options ask for it.
#pragma once

#include "platform/can/ReceiveQueue.h"

#include <QObject>

#include <functional>
#include <memory>

namespace platform::can {

class LinkRecovery {
public:
    // reopen runs on owner's thread; owner outlives this object's timers.
    LinkRecovery(QObject* owner, std::shared_ptr<ReceiveQueue> queue, bool reconnect, std::function<void()> reopen);

    void connected();
    // After the link let go of its device or socket.
    void failed();

private:
    QObject* m_owner;
    std::shared_ptr<ReceiveQueue> m_queue;
    bool m_reconnect;
    std::function<void()> m_reopen;
    bool m_everConnected = false;
    bool m_retryPending = false;
};

} // namespace platform::can
