// The frames one open bus has received and not yet handed out, the bus's state, and the signals
// that wake a reader when frames arrive: a condition variable for threads that wait in receive,
// and on request an eventfd for event loops.
#pragma once

#include "platform/can/CanFrame.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace platform::can {

enum class LinkStatus { Connecting, Connected, Failed, Lost, Closed };

class ReceiveQueue {
public:
    // Beyond this many unread frames the oldest is dropped.
    static constexpr std::size_t kLimit = 1u << 17;

    ReceiveQueue() = default;
    ~ReceiveQueue();
    ReceiveQueue(const ReceiveQueue&) = delete;
    ReceiveQueue& operator=(const ReceiveQueue&) = delete;

    // Empties the queue and starts connecting to the interface of that name.
    void restart(const std::string& interfaceName);
    void setStatus(LinkStatus status);
    LinkStatus status() const;
    // Waits while the bus is connecting, up to timeout; the status it ended with.
    LinkStatus waitWhileConnecting(std::chrono::milliseconds timeout);

    // Several frames under one lock and one wake-up.
    void push(const CanFrame* frames, std::size_t count);

    // Appends up to most queued frames to out. While fewer than enough are queued it first waits
    // up to wait for them (ending early when the bus is closed); returns how many it took.
    std::size_t take(std::vector<CanFrame>& out, std::size_t most, std::size_t enough, std::chrono::microseconds wait);
    // The oldest queued frame, waiting up to wait for one.
    bool takeOne(CanFrame& frame, std::chrono::microseconds wait);

    std::size_t dropped() const;

    // A CAN FD frame with that identifier came, which this classic bus does not take: it is
    // counted, and the first since the bus was opened is told on standard error.
    void leaveAsideFlexibleData(std::uint32_t id);
    std::size_t flexibleDataLeftAside() const;

    // An eventfd that is readable while frames are queued; made at the first call, -1 when the
    // system refuses one. The queue owns it: never read or close it.
    int arrivalDescriptor();

private:
    std::size_t queuedLocked() const { return m_frames.size() - m_head; }
    void waitLocked(std::unique_lock<std::mutex>& lock, std::size_t enough, std::chrono::microseconds wait);
    void consumedLocked(std::size_t count);
    void raiseSignalLocked();
    void clearSignalLocked();

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<CanFrame> m_frames;
    std::size_t m_head = 0; // frames before it were taken
    LinkStatus m_status = LinkStatus::Closed;
    std::size_t m_dropped = 0;
    std::string m_interfaceName;
    std::size_t m_flexibleDataLeftAside = 0;
    bool m_flexibleDataTold = false;
    std::vector<std::size_t> m_waiters; // how many frames each waiting thread waits for
    int m_eventFd = -1;
    bool m_signalRaised = false;
};

} // namespace platform::can
