// The clients' writes waiting for the hand-over of their service, latest value per key. A client
// can make the table hold only so many of its writes, and all clients together only so many; past
// either bound the oldest write goes (the client's own first), and is counted.
#pragma once

#include "server/AgeOrder.h"
#include "server/QelMsgMap.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <unordered_map>

namespace server {

struct WriteLimits {
    std::size_t PerClient = 4096;
    std::size_t Total = 32768;
};

class WaitingWrites {
public:
    explicit WaitingWrites(WriteLimits limits = {}) : m_limits(limits) {}

    // A write of client for the service in bits 4-7 of key.
    void Store(std::uint64_t client, std::uint32_t key, std::uint32_t value);
    // Every write waiting for service, into writes (emptied first); they leave the table.
    void TakeFor(std::uint32_t service, qel_msg_map& writes);
    // The writes waiting for service, which stay.
    qel_msg_map WaitingFor(std::uint32_t service) const;
    // Every waiting write is given up and counted: the program ends.
    void GiveUpAll();
    // A client that went: its writes wait on, bounded by the total only.
    void ForgetClient(std::uint64_t client) { m_byClient.erase(client); }

    std::size_t Size() const { return m_writes.size(); }
    // Writes given up to keep within the bounds, and those GiveUpAll gave up.
    std::uint64_t Dropped() const { return m_dropped; }
    const WriteLimits& Limits() const { return m_limits; }

private:
    struct Write {
        std::uint32_t Value;
        std::uint64_t Client;
    };
    using Slot = std::uint64_t; // service << 32 | key: a service's writes together, in key order

    void Remove(Slot slot);

    WriteLimits m_limits;
    std::map<Slot, Write> m_writes;
    AgeOrder<Slot> m_age;
    std::unordered_map<std::uint64_t, AgeOrder<Slot>> m_byClient;
    std::uint64_t m_dropped = 0;
};

} // namespace server
