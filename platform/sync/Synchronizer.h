// Runs calls of worker threads on the thread that owns the synchronizer (the GUI thread), the
// calling worker waiting until its call has run. The owner runs waiting calls from its event loop,
// and also while it waits for a worker to end, so a worker blocked in a call can always finish.
#pragma once

#include <QObject>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace platform {

class Synchronizer : public QObject {
public:
    explicit Synchronizer(QObject* parent = nullptr);
    ~Synchronizer() override;

    // Any thread: runs call on the owner thread and returns once it has run there.
    // On the owner thread itself the call runs at once.
    void synchronize(const std::function<void()>& call);

    // Owner thread: runs every waiting call, in the order they came; returns how many ran.
    std::size_t runPending();

    // Owner thread: returns once done() holds, running waiting calls meanwhile. done() is checked
    // after every wake(), after every call and at least every maxSleepMs.
    void waitUntil(const std::function<bool()>& done, int maxSleepMs = 50);

    // Any thread: makes a waitUntil look at its condition again.
    void wake();

private:
    struct Job {
        const std::function<void()>* call;
        bool done = false;
    };

    bool onOwnerThread() const;

    std::mutex m_mutex;
    std::condition_variable m_ownerWake; // the owner: a job came or wake()
    std::condition_variable m_jobDone;   // the workers: a job has run
    std::deque<Job*> m_jobs;
    std::uint64_t m_wakeCount = 0;
};

} // namespace platform
