/*
 * Hands calls from worker threads to the owner thread through a queue of Job pointers guarded by
 * m_mutex. A worker queues its job and sleeps on m_jobDone; the owner takes it in runPending,
 * reached from a queued Qt event or from waitUntil. Calls run with the mutex released, so they may
 * themselves use wake or runPending.
 */
#include "platform/sync/Synchronizer.h"

#include <QThread>

#include <chrono>

namespace platform {

Synchronizer::Synchronizer(QObject* parent) : QObject(parent) {}

Synchronizer::~Synchronizer() = default;

bool Synchronizer::onOwnerThread() const { return QThread::currentThread() == thread(); }

void Synchronizer::synchronize(const std::function<void()>& call)
{
    if (onOwnerThread()) {
        call();
        return;
    }
    // Lives on the worker's stack; the queued pointer stays valid because this function waits for
    // done.
    Job job{&call};
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(&job);
        ++m_wakeCount;
    }
    m_ownerWake.notify_all();
    // The event loop runs it when the owner is idle; a waitUntil runs it sooner.
    QMetaObject::invokeMethod(
        this, [this] { runPending(); }, Qt::QueuedConnection);
    std::unique_lock lock(m_mutex);
    m_jobDone.wait(lock, [&] { return job.done; });
}

std::size_t Synchronizer::runPending()
{
    std::size_t ran = 0;
    for (;;) {
        Job* job = nullptr;
        {
            std::lock_guard lock(m_mutex);
            if (m_jobs.empty())
                break;
            job = m_jobs.front();
            m_jobs.pop_front();
        }
        (*job->call)();
        {
            std::lock_guard lock(m_mutex);
            // Once done is set and the lock released, the worker may return and destroy the job,
            // so it is not touched again.
            job->done = true;
        }
        m_jobDone.notify_all();
        ++ran;
    }
    return ran;
}

void Synchronizer::waitUntil(const std::function<bool()>& done, int maxSleepMs)
{
    for (;;) {
        std::uint64_t seen;
        {
            std::lock_guard lock(m_mutex);
            seen = m_wakeCount; // taken first, so a wake() during done() is not missed
        }
        runPending();
        if (done())
            return;
        std::unique_lock lock(m_mutex);
        // If seen was 4 and a wake made it 5, this returns without sleeping.
        m_ownerWake.wait_for(lock, std::chrono::milliseconds(maxSleepMs),
                             [&] { return m_wakeCount != seen || !m_jobs.empty(); });
    }
}

void Synchronizer::wake()
{
    {
        std::lock_guard lock(m_mutex);
        ++m_wakeCount;
    }
    m_ownerWake.notify_all();
}

} // namespace platform
