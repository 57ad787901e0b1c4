// The threads of the process on which the bus layer's Qt devices and virtual bus sockets live and
// get their events (one, which may take them in rounds), and the virtual hubs it hosts (one, which
// takes them as they come).
#pragma once

#include <QObject>

#include <chrono>
#include <functional>
#include <mutex>
#include <set>

namespace platform::can {

// What lives on one of these threads and must let go of its devices and sockets before the thread ends.
class IoResident {
public:
    virtual void shutdown() = 0;

protected:
    ~IoResident() = default;
};

class IoThread {
public:
    // Of the Qt devices and the clients of virtual hubs.
    static IoThread& instance();
    // Of the hubs: never in rounds, as a hub that reads late acknowledges late, and a sender
    // whose socket waits for the acknowledgement of its last frame holds back its next.
    static IoThread& hubs();

    // The object that posted calls run on.
    QObject* context() const { return m_context; }
    bool isCurrent() const;

    // Runs fn on this thread and waits; at once when already there or once the thread ended.
    void call(const std::function<void()>& fn);

    void add(IoResident* resident);
    void remove(IoResident* resident);

    // Before the thread of instance() starts: it takes its events in rounds this far apart
    // instead of as they come, once woken by the first of them.
    static void setBatching(std::chrono::milliseconds interval);

private:
    IoThread(const char* name, bool batched, void (*stopAtExit)());
    void stop();

    class EventThread;
    EventThread* m_thread = nullptr;
    QObject* m_context = nullptr;
    bool m_running = false;
    std::mutex m_mutex;
    std::set<IoResident*> m_residents;
};

} // namespace platform::can
