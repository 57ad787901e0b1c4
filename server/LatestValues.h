// Every value the services delivered, the latest per key, each with the number of the hand-over
// that brought it. A client then needs no copy of the values of its own: the number of the last
// hand-over before it was last answered tells which keys are new to it.
#pragma once

#include "server/QelMsgMap.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace server {

class LatestValues {
public:
    // One hand-over: every key of values is new from it on.
    void Deliver(const qel_msg_map& values);
    // Hand-overs so far that brought values.
    std::uint64_t Deliveries() const { return m_deliveries; }
    // The keys that the hand-overs after the first `after` delivered, in ascending order, each
    // with its latest value.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> DeliveredAfter(std::uint64_t after) const;

private:
    struct Latest {
        std::uint32_t Key;
        std::uint32_t Value;
        std::uint64_t Delivery;
    };
    // In ascending key order: a reply is one pass over it, and the set of keys seldom grows.
    std::vector<Latest> m_values;
    std::uint64_t m_deliveries = 0;
};

} // namespace server
