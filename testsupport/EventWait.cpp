/*
 * Waits for a condition or a CAN frame under a time limit. waitFor() keeps Qt events flowing;
 * receiveWithin() does not, so it suits senders that need no events from this thread.
 */
#include "testsupport/EventWait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <chrono>

namespace testsupport {

bool waitFor(const std::function<bool()>& cond, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // The condition is tested before the deadline, so even a timeout of 0 tests it once.
    while (!cond()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

bool receiveWithin(platform::can::CanBus& bus, platform::can::CanFrame& frame, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end)
        if (bus.receive(frame, std::chrono::milliseconds(20)) == platform::can::CanBus::Receive::Frame)
            return true;
    return false;
}

} // namespace testsupport
