/*
 * Keeps one queue per parameter, keyed by the object's address, filled at the back and trimmed at
 * the front.
 */
#include "monitor/core/records/ParameterHistory.h"

namespace monitor::records {

void ParameterHistory::PushHistory(const qel::TQelObj* parameter, HistoryValue value)
{
    std::deque<HistoryValue>& values = m_values[parameter];
    values.push_back(value);
    // Each push adds one value, so dropping one is enough to return to the limit.
    if (values.size() > m_limit)
        values.pop_front();
}

void ParameterHistory::GetHistory(const qel::TQelObj* parameter, std::vector<HistoryValue>& values) const
{
    const auto it = m_values.find(parameter);
    if (it == m_values.end())
        values.clear();
    else
        values.assign(it->second.begin(), it->second.end());
}

} // namespace monitor::records
