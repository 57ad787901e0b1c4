/*
 * Builds the rows of a breakpoint list from a list file and steers breakpoints and tracing by
 * reading and writing controller memory. The text functions work without the controller: they pick
 * the rows and extract addresses, which SetBreakpoints then passes on one by one. The trace
 * functions share a set of fixed RAM cells and keep nothing on this side, so the state lives in
 * the controller. StopTraceTrigger clears the trigger, ResetTrace builds on it, and StartTrace
 * sets the trigger again.
 */
#include "plclink/diag/listing/DebugHandlers.h"

#include "plclink/diag/listing/ListFileCheck.h"
#include "plclink/diag/listing/ListFileLines.h"
#include "plclink/link/base/ByteArray.h"
#include "plclink/link/base/HexText.h"
#include "plclink/link/base/TextHelpers.h"
#include "plclink/link/feedback/Feedback.h"
#include "plclink/link/services/DebugServices.h"
#include "plclink/link/services/MemoryServices.h"

#include <algorithm>
#include <cctype>

namespace plclink {

namespace {

constexpr int kMaxRows = 999;
constexpr std::size_t kAddressDigits = 8;

// The cells at 82DAC0, 82DAC2 and 82DAC4 are two bytes wide; the four from 82DAD0 to 82DADC are
// four bytes wide and adjoin each other. A write of the wrong width would spill into the
// neighbouring cell.
constexpr Address kTraceCount = 0x82DAC2;
constexpr Address kTraceCell = 0x82DAC4;
constexpr Address kBreakpointSlot = 0x82DAC0;
constexpr Address kTraceAddress = 0x82DAD0;
constexpr Address kTraceLow = 0x82DAD4;
constexpr Address kTraceHigh = 0x82DAD8;
constexpr Address kBeforeStart = 0x82DADC;
constexpr Address kTrigger = 0xF194;
constexpr Address kTriggerCompanion = 0xFF9E;
constexpr std::uint8_t kTriggerOn = 0xF9;
constexpr std::uint32_t kTriggerSettleMs = 10;

std::string withoutBlanks(const std::string& text)
{
    std::string out;
    std::ranges::copy_if(text, std::back_inserter(out), [](char c) { return c != ' '; });
    return out;
}

void write(LinkContext& link, Address address, const ByteArray& bytes)
{
    MemoryArea area = maRamData;
    std::int16_t status = 0;
    ModifyMemory(link, address, area, bytes, static_cast<std::int16_t>(bytes.size()), true, status);
}

void writeHex(LinkContext& link, Address address, const std::string& text)
{
    // HexToDWord gets a copy, so the caller's text stays as it was.
    std::string hex = text;
    write(link, address, DWordToBytes(HexToDWord(hex)));
}

std::optional<ByteArray> read(LinkContext& link, Address address, std::int16_t length)
{
    ByteArray bytes;
    std::int16_t status = 0;
    // A short answer counts as a failed read, because the callers use the bytes without checking
    // the size again.
    if (!DumpMemory(link, address, maRamData, bytes, length, status) || bytes.size() < static_cast<std::size_t>(length))
        return std::nullopt;
    return bytes;
}

std::optional<std::string> readDWordHex(LinkContext& link, Address address)
{
    const auto bytes = read(link, address, 4);
    return bytes ? std::optional(DWordToHex(ReadDWordLEUnsigned(*bytes))) : std::nullopt;
}

} // namespace

BreakpointListing ReadBreakpointListing(Feedback& feedback, const std::string& path, const std::string& pou)
{
    BreakpointListing listing;
    // The closing quote is part of the heading, so POU "A" does not match the heading of "AB".
    const std::string heading = ";POU '" + pou + "'";
    bool listingStarted = false;
    ListFileLines file(feedback, path);
    std::string line;
    while (file.next(line)) {
        line = ReplaceTabs(Trim(line), "   ");
        std::int32_t id = 0;
        // Searched in every line, also before the heading and after the row limit is reached,
        // which is why the loop runs to the end of the file. If several lines carry an id, the
        // last one stays.
        if (FindModificationId(line, id))
            listing.programId = id;
        listingStarted = listingStarted || line.compare(0, heading.size(), heading) == 0;
        if (listingStarted && static_cast<int>(listing.rows.size()) < kMaxRows)
            listing.rows.push_back(line);
    }
    return listing;
}

bool IsMarkableRow(const std::string& text)
{
    const std::string compact = withoutBlanks(text);
    return !compact.empty() && !compact.starts_with(';');
}

std::optional<Address> BreakpointAddress(const std::string& text)
{
    const std::string compact = withoutBlanks(text);
    if (compact.size() < kAddressDigits || compact.starts_with(';'))
        return std::nullopt;
    // A row starting "00 1D 00 10 MOV" becomes "001D0010MOV" and gives address 1D0010. Whatever
    // follows the eight digits is ignored.
    std::string digits = compact.substr(0, kAddressDigits);
    if (!std::ranges::all_of(digits, [](unsigned char c) { return std::isxdigit(c) != 0; }))
        return std::nullopt;
    return HexToDWord(digits);
}

bool BreakpointHandlerPresent(LinkContext& link)
{
    const auto start = read(link, kHandlerStart, 4);
    // The third byte is not compared, so FA 1D, any value, 02 is accepted. The test for a failed
    // read has to come first, as the others dereference the result.
    return !start || ((*start)[0] == 0xFA && (*start)[1] == 0x1D && (*start)[3] == 0x02);
}

void SetBreakpoints(LinkContext& link, const std::vector<std::string>& markedRows, const std::string& extraText)
{
    // Rows that yield no address, such as comments, are passed over without stopping the rest.
    for (const std::string& row : markedRows)
        if (const auto address = BreakpointAddress(row))
            SetBreakpoint(link, *address);
    std::string extra = extraText;
    if (const Address address = HexToDWord(extra); address > 0)
        SetBreakpoint(link, address);
}

std::pair<std::optional<std::string>, std::optional<std::string>> ReadTraceRange(LinkContext& link)
{
    return {readDWordHex(link, kTraceLow), readDWordHex(link, kTraceHigh)};
}

void StopTraceTrigger(LinkContext& link)
{
    write(link, kTrigger, {0});
    write(link, kTriggerCompanion, {0});
    // Gives the controller time after both cells are cleared, before a caller such as ResetTrace
    // writes the other trace cells.
    link.feedback.waitMs(kTriggerSettleMs);
}

void ResetTrace(LinkContext& link, const std::string& lowText, const std::string& highText)
{
    // The trigger goes off before the cells are cleared. It stays off afterwards; only StartTrace
    // turns it on.
    StopTraceTrigger(link);
    write(link, kTraceAddress, ByteArray(4, 0));
    write(link, kBeforeStart, ByteArray(4, 0));
    for (const Address cell : {kBreakpointSlot, kTraceCount, kTraceCell})
        write(link, cell, ByteArray(2, 0));
    writeHex(link, kTraceLow, lowText);
    writeHex(link, kTraceHigh, highText);
}

void StartTrace(LinkContext& link, const std::string& lowText, const std::string& highText)
{
    // Only the trace address is cleared here; the count and the before-start cell keep their
    // values until ResetTrace.
    write(link, kTraceAddress, ByteArray(4, 0));
    writeHex(link, kTraceLow, lowText);
    writeHex(link, kTraceHigh, highText);
    // Comes last so that the address and the range have been written before tracing begins.
    write(link, kTrigger, {kTriggerOn});
}

TraceState ReadTraceState(LinkContext& link)
{
    // Each cell is read on its own, so one failed read leaves just its own field without a value.
    TraceState state;
    state.address = readDWordHex(link, kTraceAddress);
    if (const auto count = read(link, kTraceCount, 2))
        state.count = FormatHex(ReadWordLE(*count), 4);
    state.beforeStart = readDWordHex(link, kBeforeStart);
    return state;
}

} // namespace plclink
