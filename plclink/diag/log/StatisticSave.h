// Writing the counters and, in variant 3, the system log into STATISTIC.TXT or STATISTIC.LG in the
// program folder, inside the controller connection that the caller holds.
#pragma once
#include "plclink/link/context/LinkContext.h"
#include <string>

namespace plclink {

struct StatisticSaveResult {
    bool delivered = false; // the counters were read, or in variant 3 the last log call gave an entry
    bool written = false;   // the file was created and holds every line
};

// plain: STATISTIC.TXT (replaced without a question), else STATISTIC.LG (an existing one only after
// "Overwrite" is answered Yes; No leaves it and gives nothing delivered or written). The controller
// is read first: when it delivers nothing, no question is asked and the file stays as it was.
StatisticSaveResult SaveStatisticFile(LinkContext& link, bool plain);

// The line of one log entry: its five texts joined by single blanks.
std::string StatisticLogLine(const std::string& time, const std::string& event, const std::string& detail,
                             const std::string& data1, const std::string& data2);

} // namespace plclink
