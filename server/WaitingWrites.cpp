/*
 * Keeps three views of the waiting writes in step: the map by service and key, the age order over
 * all clients, and an age order per client. Code that adds, reassigns or removes a slot must
 * update them together, or a bound could pick a slot already gone.
 */
#include "server/WaitingWrites.h"

#include "qel/model/Qel_common.h"

namespace server {

namespace {
constexpr std::uint64_t slotOf(std::uint32_t service, std::uint32_t key)
{
    // Service 2 with key 0x120 gives 0x200000120, so ascending slots group by service.
    return (std::uint64_t(service) << 32) | key;
}
} // namespace

void WaitingWrites::Store(std::uint64_t client, std::uint32_t key, std::uint32_t value)
{
    const Slot slot = slotOf(qel::dataKeyService(key), key);
    const auto [it, added] = m_writes.try_emplace(slot, Write{value, client});
    if (!added) {
        // Another client's write of the same key is now this client's.
        if (it->second.Client != client)
            if (const auto owner = m_byClient.find(it->second.Client); owner != m_byClient.end())
                owner->second.erase(slot);
        it->second = Write{value, client};
    }
    m_age.touch(slot);
    AgeOrder<Slot>& own = m_byClient[client];
    own.touch(slot);
    // One call adds at most one slot, so one removal restores each bound: with PerClient 4096, a
    // client's 4097th waiting key costs it one write.
    if (own.size() > m_limits.PerClient) {
        Remove(own.oldest());
        ++m_dropped;
    }
    if (m_writes.size() > m_limits.Total) {
        Remove(m_age.oldest());
        ++m_dropped;
    }
}

void WaitingWrites::Remove(Slot slot)
{
    const auto it = m_writes.find(slot);
    if (it == m_writes.end())
        return;
    // The owner may be missing: ForgetClient drops a client's order but leaves its writes.
    if (const auto owner = m_byClient.find(it->second.Client); owner != m_byClient.end())
        owner->second.erase(slot);
    m_age.erase(slot);
    m_writes.erase(it);
}

void WaitingWrites::GiveUpAll()
{
    m_dropped += m_writes.size();
    m_writes.clear();
    m_age.clear();
    m_byClient.clear();
}

void WaitingWrites::TakeFor(std::uint32_t service, qel_msg_map& writes)
{
    writes.clear();
    const auto first = m_writes.lower_bound(slotOf(service, 0));
    auto end = first;
    for (; end != m_writes.end() && (end->first >> 32) == service; ++end) {
        writes.emplace_hint(writes.end(), static_cast<std::uint32_t>(end->first), end->second.Value);
        if (const auto owner = m_byClient.find(end->second.Client); owner != m_byClient.end())
            owner->second.erase(end->first);
        m_age.erase(end->first);
    }
    // Erased only after the loop, which still walks these entries; the other two orders were
    // updated on the way.
    m_writes.erase(first, end);
}

qel_msg_map WaitingWrites::WaitingFor(std::uint32_t service) const
{
    qel_msg_map writes;
    for (auto it = m_writes.lower_bound(slotOf(service, 0)); it != m_writes.end() && (it->first >> 32) == service; ++it)
        writes.emplace_hint(writes.end(), static_cast<std::uint32_t>(it->first), it->second.Value);
    return writes;
}

} // namespace server
