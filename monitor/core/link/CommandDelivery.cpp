#include "monitor/core/link/CommandDelivery.h"

#include "monitor/core/link/ControllerCommand.h"

#include <QCoreApplication>
#include <QThread>

namespace monitor {

namespace {

// A command is due 100 ms after it was queued; a few polls within that span are plenty.
constexpr int kPollMs = 5;

} // namespace

bool awaitCommandSent(const qel::TQelManager& manager, const std::function<bool()>& exchange,
                      const platform::Clock& clock, std::uint32_t timeoutMs)
{
    const std::uint32_t start = clock.nowMs();
    for (;;) {
        const bool handedOver = exchange();
        if (handedOver && !controllerCommandQueued(manager))
            return true;
        if (platform::elapsed(start, clock.nowMs(), timeoutMs))
            return false;
        // The link's own timers and the socket run meanwhile; the operator's touches wait.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, kPollMs);
        QThread::msleep(1);
    }
}

} // namespace monitor
