// The last values of every recorded parameter, one a second, for the chart page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <vector>

namespace qel {
class TQelObj;
}

namespace monitor::records {

// One second of a parameter: its raw value, or none when it held no value to show then (before the
// first value, past its receive time-out, while the link is down).
using HistoryValue = std::optional<std::int32_t>;

class ParameterHistory {
public:
    static constexpr std::size_t kDefaultLimit = 3600; // one hour

    explicit ParameterHistory(std::size_t limit = kDefaultLimit) : m_limit(limit) {}

    // Appends the value; the oldest goes once more than the limit are held.
    void PushHistory(const qel::TQelObj* parameter, HistoryValue value);
    // The values oldest first; empty for a parameter never pushed.
    void GetHistory(const qel::TQelObj* parameter, std::vector<HistoryValue>& values) const;

private:
    std::size_t m_limit;
    std::map<const qel::TQelObj*, std::deque<HistoryValue>> m_values;
};

} // namespace monitor::records
