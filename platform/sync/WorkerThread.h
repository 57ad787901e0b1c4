// A thread object in the manner of the class library's thread: made not yet running, started
// once, asked to terminate (seen by its body between steps), waited for by its owner.
#pragma once

#include "platform/sync/Synchronizer.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace platform {

class WorkerThread {
public:
    enum class Priority { Normal, Lower };

    WorkerThread() = default;
    // The thread must have ended (waitFor) before the object goes; the destructor joins it anyway.
    virtual ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    void start(Priority priority = Priority::Normal);
    void terminate() { m_terminated.store(true); }
    bool terminated() const { return m_terminated.load(); }
    bool finished() const;

    // Owner thread: returns once the body has ended, running the synchronize calls of every
    // worker meanwhile, so a body blocked in one cannot hold the wait up.
    void waitFor(Synchronizer& sync);

protected:
    virtual void execute() = 0;

private:
    void run(Priority priority);

    std::thread m_thread;
    std::atomic<bool> m_terminated{false};
    mutable std::mutex m_mutex;
    bool m_finished = false;
    Synchronizer* m_waiter = nullptr;
};

} // namespace platform
