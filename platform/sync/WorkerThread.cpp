/*
 * Runs execute on its own thread and records its end in m_finished. An owner in waitFor sleeps in
 * the Synchronizer, serving worker calls, until that flag is set, and only then joins.
 */
#include "platform/sync/WorkerThread.h"

#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

WorkerThread::~WorkerThread()
{
    if (m_thread.joinable())
        m_thread.join();
}

void WorkerThread::start(Priority priority)
{
    if (m_thread.joinable())
        return;
    m_thread = std::thread([this, priority] { run(priority); });
}

void WorkerThread::run(Priority priority)
{
    if (priority == Priority::Lower) {
        // One step below normal: a nice value one higher for this thread only (best effort).
        const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
        // A nice value of -1 is legitimate, so only errno tells a failed getpriority from a
        // result.
        errno = 0;
        const int nice = ::getpriority(PRIO_PROCESS, tid);
        if (errno == 0)
            ::setpriority(PRIO_PROCESS, tid, nice + 1);
    }
    execute();
    // Shares the lock with waitFor's registration: either the waiter is seen and woken here, or it
    // finds m_finished already set.
    std::lock_guard lock(m_mutex);
    m_finished = true;
    if (m_waiter)
        m_waiter->wake();
}

bool WorkerThread::finished() const
{
    std::lock_guard lock(m_mutex);
    return m_finished;
}

void WorkerThread::waitFor(Synchronizer& sync)
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_waiter = &sync;
    }
    sync.waitUntil([this] { return finished(); });
    m_thread.join();
}

} // namespace platform
