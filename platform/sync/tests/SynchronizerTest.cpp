#include "platform/sync/Synchronizer.h"
#include "platform/sync/WorkerThread.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A worker that hands a call to the owner every step until it is asked to end.
class SyncingWorker : public platform::WorkerThread {
public:
    SyncingWorker(platform::Synchronizer& sync, std::function<void()> call, std::mutex* shared = nullptr)
        : m_sync(sync), m_call(std::move(call)), m_shared(shared)
    {
    }
    ~SyncingWorker() override = default;
    std::atomic<int> steps{0};
    std::atomic<bool> entered{false};

protected:
    void execute() override
    {
        while (!terminated()) {
            entered = true;
            if (m_shared) {
                std::lock_guard lock(*m_shared);
                m_sync.synchronize(m_call);
            } else {
                m_sync.synchronize(m_call);
            }
            ++steps;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

private:
    platform::Synchronizer& m_sync;
    std::function<void()> m_call;
    std::mutex* m_shared;
};

TEST(Synchronizer, CallRunsOnOwnerThreadWhileWorkerWaits)
{
    platform::Synchronizer sync;
    const auto owner = std::this_thread::get_id();
    std::thread::id ranOn;
    bool returned = false;
    std::thread worker([&] {
        sync.synchronize([&] { ranOn = std::this_thread::get_id(); });
        returned = true;
    });
    sync.waitUntil([&] { return ranOn != std::thread::id(); });
    worker.join();
    EXPECT_EQ(ranOn, owner);
    EXPECT_TRUE(returned);
}

TEST(Synchronizer, OwnerThreadCallRunsAtOnce)
{
    platform::Synchronizer sync;
    int runs = 0;
    sync.synchronize([&] { ++runs; });
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(sync.runPending(), 0u);
}

TEST(Synchronizer, EventLoopRunsCalls)
{
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    platform::Synchronizer sync;
    int runs = 0;
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i)
            sync.synchronize([&] { ++runs; });
        QMetaObject::invokeMethod(
            &app, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    });
    QTimer::singleShot(5000, &app, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    worker.join();
    EXPECT_EQ(runs, 3);
}

// Several workers each blocked in a hand-over that takes a shared lock: stopping them one after
// another from the owner must not deadlock, and every blocked call must finish.
TEST(Synchronizer, StoppingWorkersBlockedInHandOverEnds)
{
    platform::Synchronizer sync;
    std::mutex shared;
    int calls = 0;
    std::vector<std::unique_ptr<SyncingWorker>> workers;
    for (int i = 0; i < 4; ++i)
        workers.push_back(std::make_unique<SyncingWorker>(
            sync, [&] { ++calls; }, &shared));
    for (auto& w : workers)
        w->start(platform::WorkerThread::Priority::Lower);
    // Every worker past its first look at terminated() reaches a hand-over that nobody serves
    // yet; a loaded machine may start a thread late, so wait for that rather than a fixed time.
    for (auto& w : workers)
        while (!w->entered)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (auto& w : workers) {
        w->terminate();
        w->waitFor(sync);
        EXPECT_TRUE(w->finished());
    }
    EXPECT_GE(calls, 4);
    EXPECT_EQ(sync.runPending(), 0u);
}

TEST(WorkerThread, WaitForNeverStartedReturns)
{
    platform::Synchronizer sync;
    SyncingWorker idle(sync, [] {});
    idle.waitFor(sync);
    EXPECT_FALSE(idle.finished());
}

} // namespace
