// Reading the controller's system log ring entry by entry, oldest first, through a block cache, and
// following the entries written since. Both readings share one reader state, so the following goes
// on where the full reading ended. Variant 3's log; the callers test the variant.
#pragma once
#include "plclink/diag/log/LogEntry.h"
#include "plclink/link/context/LinkContext.h"

#include <cstdint>

namespace plclink {

enum LogReadResult : int {
    kLogNothing = 0,  // no log, an empty log, or the first reading failed
    kLogEntry = 1,    // an entry delivered
    kLogUnknown = 2,  // an entry with an unknown event code was passed (full reading); nothing new (following)
    kLogNoAnswer = 3, // the controller did not answer a read, or its header does not fit the ring
};

// Call with first true once, then false until `last` is set or the result is 0 or 3. progress: a
// running byte count for the progress display, from the bytes the ring holds (at most its size, also
// when more were written) less 7, growing by each entry passed.
int ReadLogEntry(LinkContext& link, bool first, DecodedLogEntry& entry, std::int32_t& progress, bool& last);
// Call with check true for the first call of a pass, then false until caughtUp is set or the result
// is 2 or 3.
int ReadNewLogEntry(LinkContext& link, bool check, DecodedLogEntry& entry, std::int32_t& progress, bool& caughtUp);

} // namespace plclink
