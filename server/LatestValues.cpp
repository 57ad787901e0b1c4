/*
 * Keeps the latest value per key in one sorted vector, where each non-empty hand-over stamps its
 * keys with a running number and a query picks the keys stamped after a given number.
 */
#include "server/LatestValues.h"

#include <algorithm>

namespace server {

namespace {
constexpr auto byKey = [](const auto& a, const auto& b) { return a.Key < b.Key; };
} // namespace

void LatestValues::Deliver(const qel_msg_map& values)
{
    if (values.empty())
        return;
    ++m_deliveries;
    std::vector<Latest> added;
    auto at = m_values.begin();
    for (const auto& [key, value] : values) {
        // values is in key order too: each search starts where the last one ended.
        at = std::lower_bound(at, m_values.end(), key, [](const Latest& l, std::uint32_t k) { return l.Key < k; });
        if (at != m_values.end() && at->Key == key)
            *at = Latest{key, value, m_deliveries};
        else
            added.push_back(Latest{key, value, m_deliveries});
    }
    if (added.empty())
        return;
    // Taken before the append, because it marks where the two sorted runs meet. With keys 2, 5
    // known and 3, 7 new, the vector becomes 2, 5, 3, 7 and the merge gives 2, 3, 5, 7; the runs
    // share no key.
    const auto known = static_cast<std::ptrdiff_t>(m_values.size());
    m_values.insert(m_values.end(), added.begin(), added.end());
    std::inplace_merge(m_values.begin(), m_values.begin() + known, m_values.end(), byKey);
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> LatestValues::DeliveredAfter(std::uint64_t after) const
{
    std::vector<std::pair<std::uint32_t, std::uint32_t>> delivered;
    if (after >= m_deliveries)
        return delivered;
    for (const Latest& l : m_values)
        if (l.Delivery > after)
            delivered.emplace_back(l.Key, l.Value);
    return delivered;
}

} // namespace server
