#include "platform/can/IoThread.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>

namespace platform::can {

namespace {
std::atomic<int> g_batchMs{0};
} // namespace

// Runs the I/O thread's events; with batching it sleeps a few milliseconds after each round, so
// that frames arriving one by one are read many at a time, and it still sleeps while idle.
class IoThread::EventThread : public QThread {
public:
    // context: an object of the thread; an empty call posted to it ends a wait for events, which
    // the thread's own dispatcher could not do safely once the thread may be ending.
    void stop(QObject* context)
    {
        m_stop = true;
        quit();
        QMetaObject::invokeMethod(
            context, [] {}, Qt::QueuedConnection);
    }

protected:
    void run() override
    {
        const int batchMs = g_batchMs.load();
        if (batchMs <= 0) {
            exec();
            return;
        }
        while (!m_stop) {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            QThread::msleep(static_cast<unsigned long>(batchMs));
        }
    }

private:
    std::atomic<bool> m_stop{false};
};

IoThread& IoThread::instance()
{
    // Never destroyed: buses may close after static destruction began; the thread itself is
    // stopped when the application object goes.
    static IoThread* thread = new IoThread;
    return *thread;
}

IoThread::IoThread()
{
    m_thread = new EventThread;
    m_context = new QObject;
    m_context->moveToThread(m_thread);
    m_thread->setObjectName(QStringLiteral("can-bus-io"));
    m_thread->start();
    m_running = true;
    qAddPostRoutine(&IoThread::stopAtExit);
}

bool IoThread::isCurrent() const { return QThread::currentThread() == m_thread; }

void IoThread::call(const std::function<void()>& fn)
{
    if (!m_running || isCurrent()) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(m_context, fn, Qt::BlockingQueuedConnection);
}

void IoThread::add(IoResident* resident)
{
    std::lock_guard lock(m_mutex);
    m_residents.insert(resident);
}

void IoThread::remove(IoResident* resident)
{
    std::lock_guard lock(m_mutex);
    m_residents.erase(resident);
}

void IoThread::setBatching(std::chrono::milliseconds interval) { g_batchMs = static_cast<int>(interval.count()); }

void IoThread::stopAtExit()
{
    IoThread& io = instance();
    io.call([&io] {
        std::set<IoResident*> residents;
        {
            std::lock_guard lock(io.m_mutex);
            residents = io.m_residents;
        }
        for (IoResident* resident : residents)
            resident->shutdown();
    });
    io.m_thread->stop(io.m_context);
    io.m_thread->wait();
    io.m_running = false;
}

} // namespace platform::can
