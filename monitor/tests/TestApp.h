// The one application object of a test program, made on first use (offscreen unless told otherwise).
#pragma once

#include <QApplication>

namespace monitor::test {

QApplication& testApp();

// Runs the event loop until pred() holds or timeoutMs passed; returns pred().
template <class Pred>
bool waitUntil(Pred pred, int timeoutMs = 5000);

} // namespace monitor::test

#include <QDeadlineTimer>
#include <QThread>

template <class Pred>
bool monitor::test::waitUntil(Pred pred, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}
