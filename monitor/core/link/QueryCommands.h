// The text queries that outside programs send to the monitor's query server: the recorded
// parameters' count, ids, names, units, types and current texts, the last with a time stamp.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qel {
class TQelParam;
}

namespace monitor::records {
class LocalClock;
}

namespace monitor {

// The reply to one command, in UTF-8; none for anything but an exact command (letter case
// included, nothing trimmed). stamp is the query's PackTimeStamp, used by "GetValues" only.
std::optional<std::string> answerQuery(std::string_view command, std::span<qel::TQelParam* const> params,
                                       std::uint64_t stamp);

// The PackTimeStamp of the clock's local time now: day number above, milliseconds of the day below.
std::uint64_t queryStamp(const records::LocalClock& clock);

} // namespace monitor
