// The breakpoint and trace handlers in the controller, steered through fixed cells of its RAM, and
// the breakpoint list built from a list file.
#pragma once
#include "plclink/link/base/Address.h"
#include "plclink/link/context/LinkContext.h"
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plclink {

inline constexpr Address kHandlerStart = 0x1D0000;
inline constexpr Address kHandlerEnd = 0x1DFFFF;

// The rows of the breakpoint grid: the list file from the POU's ";POU '" heading line to its end,
// at most 999 lines (tabs as three blanks, trimmed); the file's modification id, 0 without one.
struct BreakpointListing {
    std::vector<std::string> rows;
    std::int32_t programId = 0;
};
BreakpointListing ReadBreakpointListing(Feedback& feedback, const std::string& path, const std::string& pou);

// Whether a grid row can be marked: not empty and not a comment once its blanks are removed.
bool IsMarkableRow(const std::string& text);
// The breakpoint address of a marked row: its first eight characters once blanks are removed, which
// must all be hex digits.
std::optional<Address> BreakpointAddress(const std::string& text);

// The first bytes of a loaded breakpoint handler are there; also true when they cannot be read.
bool BreakpointHandlerPresent(LinkContext& link);
// Sets a breakpoint at every marked row's address and at the extra box's address when above 0.
void SetBreakpoints(LinkContext& link, const std::vector<std::string>& markedRows, const std::string& extraText);

struct TraceState {
    std::optional<std::string> address, count, beforeStart; // none: the read failed
};
// The trace range the handler holds (low, high), each none when its read failed.
std::pair<std::optional<std::string>, std::optional<std::string>> ReadTraceRange(LinkContext& link);
void StopTraceTrigger(LinkContext& link);
void ResetTrace(LinkContext& link, const std::string& lowText, const std::string& highText);
void StartTrace(LinkContext& link, const std::string& lowText, const std::string& highText);
TraceState ReadTraceState(LinkContext& link);

} // namespace plclink
