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
    explicit EventThread(bool batched) : m_batched(batched) {}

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
        const int batchMs = m_batched ? g_batchMs.load() : 0;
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
    const bool m_batched;
    std::atomic<bool> m_stop{false};
};

// Never destroyed: buses may close after static destruction began; the threads themselves are
// stopped when the application object goes.
IoThread& IoThread::instance()
{
    static IoThread* thread = new IoThread("can-bus-io", true, [] { instance().stop(); });
    return *thread;
}

IoThread& IoThread::hubs()
{
    static IoThread* thread = new IoThread("can-bus-hub", false, [] { hubs().stop(); });
    return *thread;
}

IoThread::IoThread(const char* name, bool batched, void (*stopAtExit)())
{
    m_thread = new EventThread(batched);
    m_context = new QObject;
    m_context->moveToThread(m_thread);
    m_thread->setObjectName(QString::fromLatin1(name));
    m_thread->start();
    m_running = true;
    qAddPostRoutine(stopAtExit);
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

void IoThread::stop()
{
    call([this] {
        std::set<IoResident*> residents;
        {
            std::lock_guard lock(m_mutex);
            residents = m_residents;
        }
        for (IoResident* resident : residents)
            resident->shutdown();
    });
    m_thread->stop(m_context);
    m_thread->wait();
    m_running = false;
}

} // namespace platform::can
