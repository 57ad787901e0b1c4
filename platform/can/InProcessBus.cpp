/*
 * Passes frames between the receive queues of one process by pushing them directly. A registry
 * finds the segment for a name but holds it only weakly; the links own it, so it ends with its
 * last link. A link enters its queue in the segment's member list when made and takes it out when
 * destroyed, both under the mutex that send holds as well.
 */
#include "platform/can/InProcessBus.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

namespace platform::can {

namespace {

struct Segment {
    std::mutex mutex;
    // Plain pointers are enough: each link shares ownership of its queue and removes the entry
    // before letting go.
    std::vector<ReceiveQueue*> members;
};

class Segments {
public:
    std::shared_ptr<Segment> join(const std::string& name)
    {
        std::lock_guard lock(m_mutex);
        // Null for a new name, where the lookup just added an empty entry, and for a name whose
        // last link has gone.
        std::shared_ptr<Segment> segment = m_byName[name].lock();
        if (!segment) {
            segment = std::make_shared<Segment>();
            m_byName[name] = segment;
        }
        // Keeps the map from growing with every name ever used; the segment just joined stays, as
        // the local pointer holds it.
        std::erase_if(m_byName, [](const auto& entry) { return entry.second.expired(); });
        return segment;
    }

private:
    std::mutex m_mutex;
    std::map<std::string, std::weak_ptr<Segment>> m_byName;
};

Segments& segments()
{
    static Segments* all = new Segments; // never destroyed: buses may close at exit
    return *all;
}

class InProcessLink final : public BusLink {
public:
    InProcessLink(std::shared_ptr<ReceiveQueue> queue, std::shared_ptr<Segment> segment)
        : m_queue(std::move(queue)), m_segment(std::move(segment))
    {
        std::lock_guard lock(m_segment->mutex);
        m_segment->members.push_back(m_queue.get());
        m_queue->setStatus(LinkStatus::Connected);
    }
    ~InProcessLink() override
    {
        // Waits for a send in progress, so no sender pushes into this queue through the segment
        // afterwards.
        std::lock_guard lock(m_segment->mutex);
        std::erase(m_segment->members, m_queue.get());
    }

    bool send(const CanFrame* frames, std::size_t count) override
    {
        // Held for the whole round, so all members get the frames of several senders in the same
        // order.
        std::lock_guard lock(m_segment->mutex);
        for (ReceiveQueue* member : m_segment->members)
            if (member != m_queue.get())
                member->push(frames, count);
        return true;
    }

private:
    std::shared_ptr<ReceiveQueue> m_queue;
    std::shared_ptr<Segment> m_segment;
};

} // namespace

bool isInProcessName(const std::string& interfaceName) { return interfaceName.starts_with(kInProcessPrefix); }

std::unique_ptr<BusLink> openInProcessBus(std::shared_ptr<ReceiveQueue> queue, const std::string& interfaceName)
{
    return std::make_unique<InProcessLink>(std::move(queue), segments().join(interfaceName));
}

} // namespace platform::can
