/*
 * Passes frames from the thread that receives them to the threads that take them, with one mutex
 * over frames, status, waiters and the eventfd's flag. Taking a frame only advances m_head;
 * consumedLocked later cuts the taken part off and lowers the eventfd signal once nothing is left.
 * Waiting threads register how many frames they want, and push wakes them when one of those
 * numbers is reached. The helpers ending in Locked need the mutex held.
 */
#include "platform/can/ReceiveQueue.h"

#include "platform/can/BusNotice.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <utility>

namespace platform::can {

namespace {
// Taken frames are cut off the front once this many have gathered, so a queue read one frame at
// a time does not move its tail after every frame.
constexpr std::size_t kCompactAt = 4096;
} // namespace

ReceiveQueue::~ReceiveQueue()
{
    if (m_eventFd >= 0)
        ::close(m_eventFd);
}

void ReceiveQueue::restart(const std::string& interfaceName)
{
    std::lock_guard lock(m_mutex);
    m_frames.clear();
    m_head = 0;
    m_status = LinkStatus::Connecting;
    m_interfaceName = interfaceName;
    // The notice may be told again after a restart, while the counts of dropped and left-aside
    // frames run on.
    m_flexibleDataTold = false;
    clearSignalLocked();
}

void ReceiveQueue::setStatus(LinkStatus status)
{
    {
        std::lock_guard lock(m_mutex);
        m_status = status;
    }
    // Wakes all, as threads waiting for a status and threads waiting for frames share this
    // condition variable.
    m_changed.notify_all();
}

LinkStatus ReceiveQueue::status() const
{
    std::lock_guard lock(m_mutex);
    return m_status;
}

LinkStatus ReceiveQueue::waitWhileConnecting(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    // On a timeout the status returned is still Connecting.
    m_changed.wait_for(lock, timeout, [&] { return m_status != LinkStatus::Connecting; });
    return m_status;
}

void ReceiveQueue::push(const CanFrame* frames, std::size_t count)
{
    if (count == 0)
        return;
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        for (std::size_t i = 0; i < count; ++i) {
            // With 131072 frames unread, each new one moves the head past the oldest, so the
            // unread count stays at the limit.
            if (queuedLocked() >= kLimit) {
                ++m_head;
                ++m_dropped;
            }
            m_frames.push_back(frames[i]);
        }
        // Takes nothing, but cuts off what the drops above passed over; without a reader the
        // vector would otherwise keep growing.
        consumedLocked(0);
        raiseSignalLocked();
        // A waiter is woken only once its batch is there, not by every frame on the way.
        wake = std::any_of(m_waiters.begin(), m_waiters.end(), [&](std::size_t n) { return queuedLocked() >= n; });
    }
    if (wake)
        m_changed.notify_all();
}

std::size_t ReceiveQueue::take(std::vector<CanFrame>& out, std::size_t most, std::size_t enough,
                               std::chrono::microseconds wait)
{
    std::unique_lock lock(m_mutex);
    // Never waits for more than may be taken: most 10 and enough 50 waits for 10, and enough 0
    // waits for 1. When the time runs out, whatever is there is taken, perhaps nothing.
    waitLocked(lock, std::clamp<std::size_t>(enough, 1, std::max<std::size_t>(most, 1)), wait);
    const std::size_t n = std::min(queuedLocked(), most);
    const auto from = m_frames.begin() + static_cast<std::ptrdiff_t>(m_head);
    out.insert(out.end(), from, from + static_cast<std::ptrdiff_t>(n));
    consumedLocked(n);
    return n;
}

bool ReceiveQueue::takeOne(CanFrame& frame, std::chrono::microseconds wait)
{
    std::unique_lock lock(m_mutex);
    waitLocked(lock, 1, wait);
    if (queuedLocked() == 0)
        return false;
    frame = m_frames[m_head];
    consumedLocked(1);
    return true;
}

void ReceiveQueue::waitLocked(std::unique_lock<std::mutex>& lock, std::size_t enough, std::chrono::microseconds wait)
{
    // Only Closed ends a wait early; a lost bus may come back, so its readers wait on.
    if (queuedLocked() >= enough || m_status == LinkStatus::Closed || wait.count() <= 0)
        return;
    m_waiters.push_back(enough);
    m_changed.wait_for(lock, wait, [&] { return queuedLocked() >= enough || m_status == LinkStatus::Closed; });
    // Removes one entry of that value; equal entries of other threads are interchangeable.
    m_waiters.erase(std::find(m_waiters.begin(), m_waiters.end(), enough));
}

void ReceiveQueue::consumedLocked(std::size_t count)
{
    m_head += count;
    // With 10000 frames taken singly, the first 4095 only move the head; the next erases 4096 and
    // moves the other 5904 forward once.
    if (m_head == m_frames.size()) {
        m_frames.clear();
        m_head = 0;
        clearSignalLocked();
    } else if (m_head >= kCompactAt) {
        m_frames.erase(m_frames.begin(), m_frames.begin() + static_cast<std::ptrdiff_t>(m_head));
        m_head = 0;
    }
}

std::size_t ReceiveQueue::dropped() const
{
    std::lock_guard lock(m_mutex);
    return m_dropped;
}

void ReceiveQueue::leaveAsideFlexibleData(std::uint32_t id)
{
    std::string interfaceName;
    {
        std::lock_guard lock(m_mutex);
        ++m_flexibleDataLeftAside;
        // The exchange returns the old value, so just the first call since a restart goes on. The
        // name is copied to let the message be written without holding up push.
        if (std::exchange(m_flexibleDataTold, true))
            return;
        interfaceName = m_interfaceName;
    }
    char hexId[16];
    std::snprintf(hexId, sizeof hexId, "0x%X", static_cast<unsigned>(id));
    tellOnStandardError("bus " + interfaceName + ": a CAN FD frame came (identifier " + hexId +
                        "); this bus is classic CAN, so it takes no CAN FD frame: each is left aside and "
                        "counted, and this is told once");
}

std::size_t ReceiveQueue::flexibleDataLeftAside() const
{
    std::lock_guard lock(m_mutex);
    return m_flexibleDataLeftAside;
}

int ReceiveQueue::arrivalDescriptor()
{
    std::lock_guard lock(m_mutex);
    if (m_eventFd < 0) {
        m_eventFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        // Frames that came before the descriptor existed raised no signal, so it is raised for
        // them here.
        if (m_eventFd >= 0 && queuedLocked() > 0)
            raiseSignalLocked();
    }
    return m_eventFd;
}

void ReceiveQueue::raiseSignalLocked()
{
    if (m_eventFd < 0 || m_signalRaised)
        return;
    const std::uint64_t one = 1;
    // One write serves until the queue empties; if it fails, the flag stays false and the next
    // push tries again.
    m_signalRaised = ::write(m_eventFd, &one, sizeof one) == sizeof one;
}

void ReceiveQueue::clearSignalLocked()
{
    if (m_eventFd < 0 || !m_signalRaised)
        return;
    std::uint64_t count = 0;
    // Reading resets the eventfd's counter to zero, which makes it unreadable again.
    [[maybe_unused]] const ssize_t n = ::read(m_eventFd, &count, sizeof count);
    m_signalRaised = false;
}

} // namespace platform::can
