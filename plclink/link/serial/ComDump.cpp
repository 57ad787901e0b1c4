/*
 * Records serial frames in a fixed ring and turns them into display lines. Frames enter through
 * LogComDumpFrame(), which drops them while logging is off, and AddComDumpRecord(), which stores
 * the first bytes and blanks a password before advancing the ring. GetNextComDumpLine() walks from
 * the oldest record to the newest with a position kept between calls, so a reading starts with
 * restart set. requestServiceCode() serves both sides: it finds the password on storing and the
 * service name on display. All callers share the one ring, read position and new-data mark.
 */
#include "plclink/link/serial/ComDump.h"

#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/ModuleStateReset.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace plclink {

namespace {

std::array<ComDumpRecord, kComDumpSlots> gComDumpRing{};
// The slot filled next; once the ring is full it is also the oldest record.
std::size_t gComDumpWriteIndex = 0;
std::size_t gComDumpCount = 0;
std::size_t gComDumpReadIndex = 0;
std::size_t gComDumpLinesRead = 0;
bool gComDumpLogging = false;
bool gComDumpNewData = false;

// Makes ResetGlobalState() reach this file's variables. A variable added above needs its line
// here, or its value survives the reset.
const ModuleStateReset s_reset{StateLayer::Link, [] {
                                   gComDumpRing = {};
                                   gComDumpWriteIndex = 0;
                                   gComDumpCount = 0;
                                   gComDumpReadIndex = 0;
                                   gComDumpLinesRead = 0;
                                   gComDumpLogging = false;
                                   gComDumpNewData = false;
                               }};

// Compared with the result of requestServiceCode(), so a pvTricore frame that carries 242 matches
// too.
constexpr std::uint8_t kPasswordService = 212;

struct ServiceName {
    std::uint8_t code;
    const char* name;
};

// Holds the variant-independent codes: in pvTricore, "Get Cycle Time" is 230 in the frame and is
// looked up as 200.
constexpr ServiceName kServiceNames[] = {
    {1, "Login"},
    {2, "Logout"},
    {3, "Start"},
    {4, "Stop"},
    {5, "Read Variables"},
    {6, "Write Variables"},
    {14, "Delete all Breakpoints"},
    {16, "Read PLC Status"},
    {17, "Read Program Identification"},
    {19, "Reset"},
    {20, "Define Variables List"},
    {21, "Delete Variables List"},
    {24, "Single Cycle"},
    {45, "Define Config"},
    {47, "File Write Start"},
    {48, "File Write Cont"},
    {49, "File Read Start"},
    {50, "File Read Cont"},
    {51, "File Read List"},
    {52, "File Read Info"},
    {53, "File Rename"},
    {54, "File Delete"},
    {55, "Download Task Configuration"},
    {63, "Visu Ready"},
    {64, "Download Project Info"},
    {65, "Check Bootproject"},
    {66, "Check Target Id"},
    {67, "File Transfer done"},
    {72, "File Directory"},
    {100, "Download"},
    {156, "Configuration"},
    {200, "Get Cycle Time"},
    {201, "Get Identity"},
    {202, "Assign Modul Identifier"},
    {203, "Dump"},
    {204, "Modify"},
    {205, "To Bootloader"},
    {206, "To Bootstraploader"},
    {207, "Get CRC Sum"},
    {208, "Upload Program"},
    {209, "Download Data"},
    {210, "Upload Data"},
    {211, "Memory Map"},
    {212, "Password"},
    {213, "Clear Statistic"},
    {214, "Set RS232 Baudrate"},
    {215, "Set CAN Baudrate"},
    {216, "Bank Address Select"},
    {217, "Get User Identity"},
    {218, "Build CRC Sum"},
    {219, "To Runtime System"},
};

// The request's service code as the variant-independent number, or -1 when the frame is no request.
int requestServiceCode(ByteView frame, ProtocolVariant variant)
{
    // A code needs the 8 header bytes and one more, and the size test comes first to keep the
    // indexes inside the frame. Only block 1 has the code at byte 8; later blocks carry on with
    // data there, and acknowledges start with 0x55.
    if (frame.size() < 9 || frame[0] != 0xAA || frame[1] != 0xAA || frame[4] != 1 || frame[5] != 0)
        return -1;
    int code = frame[8];
    // For example 242 becomes 212; codes below 230 are the same in every variant.
    if (variant == pvTricore && code >= 230)
        code -= 30;
    return code;
}

// Where the secret of a Password request starts: after the service code in variant 1, after the
// length field in variants 2 and 3 (the signature is derived from the password, so it goes too).
std::int16_t passwordSecretStart(ProtocolVariant variant)
{
    // Offsets from the start of the frame, the 8 header bytes included.
    switch (variant) {
    case pvC167: return 12;
    case pvTricore: return 14;
    default: return 10;
    }
}

} // namespace

void LogComDumpFrame(ByteView frame, std::uint8_t kind, ProtocolVariant variant)
{
    if (!gComDumpLogging)
        return;
    AddComDumpRecord(frame, kind, variant);
    gComDumpNewData = true;
}

void AddComDumpRecord(ByteView frame, std::uint8_t kind, ProtocolVariant variant)
{
    ComDumpRecord& record = gComDumpRing[gComDumpWriteIndex];
    // Slots are reused, so the whole record is reset first. Otherwise a MaskedFrom left by an
    // earlier password would hide bytes of this frame.
    record = ComDumpRecord{};
    // The length of the whole frame, up to kMaxByteArrayLength, although at most
    // kComDumpStoredBytes are kept; the display compares the two to mark a cut frame.
    record.Length = static_cast<std::int16_t>(std::min<std::size_t>(frame.size(), kMaxByteArrayLength));
    const std::size_t stored = std::min(frame.size(), kComDumpStoredBytes);
    std::copy_n(frame.begin(), stored, record.Data.begin());
    record.Kind = kind;
    if (kind == cdSent && requestServiceCode(frame, variant) == kPasswordService) {
        record.MaskedFrom = passwordSecretStart(variant);
        // Blanks up to the end of the stored part. The header and service code stay, so the line
        // can still be named; a frame that ends before the secret is left as it is.
        for (std::size_t i = static_cast<std::size_t>(record.MaskedFrom); i < stored; ++i)
            record.Data[i] = 0;
    }
    // After slot 99 comes slot 0, while the count stops at 100: from then on each new record
    // replaces the oldest.
    gComDumpWriteIndex = (gComDumpWriteIndex + 1) % kComDumpSlots;
    gComDumpCount = std::min(gComDumpCount + 1, kComDumpSlots);
}

// Starting and stopping leave the records, the count and the new-data mark alone.
void StartComDump() { gComDumpLogging = true; }
void StopComDump() { gComDumpLogging = false; }
bool ComDumpLogging() { return gComDumpLogging; }

// With the count at 0, GetNextComDumpLine() returns false even without a restart. Logging stays as
// it was.
void ClearComDump()
{
    gComDumpCount = 0;
    gComDumpWriteIndex = 0;
}

std::int16_t ComDumpCount() { return static_cast<std::int16_t>(gComDumpCount); }

bool ComDumpHasNewData() { return std::exchange(gComDumpNewData, false); }

bool GetNextComDumpLine(ProtocolVariant variant, bool restart, std::string& text, std::string& comment,
                        std::uint32_t& colour)
{
    if (restart) {
        // The oldest record lies count slots behind the write index. In a full ring with write
        // index 7 this gives (7 + 100 - 100) % 100 = 7; without the added slots the unsigned
        // subtraction would wrap below zero.
        gComDumpReadIndex = (gComDumpWriteIndex + kComDumpSlots - gComDumpCount) % kComDumpSlots;
        gComDumpLinesRead = 0;
    }
    // On false, the caller's text, comment and colour keep their old values.
    if (gComDumpLinesRead >= gComDumpCount)
        return false;
    const ComDumpRecord& record = gComDumpRing[gComDumpReadIndex];
    text.clear();
    // A negative length would turn into a huge unsigned number, so it is raised to 0 before the
    // cast.
    const std::size_t shown =
        std::min<std::size_t>(static_cast<std::size_t>(std::max<std::int16_t>(record.Length, 0)), kComDumpStoredBytes);
    for (std::size_t i = 0; i < shown; ++i) {
        if (record.MaskedFrom >= 0 && i >= static_cast<std::size_t>(record.MaskedFrom)) {
            text += "** ";
            continue;
        }
        // Two digits, the blank and the terminating zero.
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X ", record.Data[i]);
        text += hex;
    }
    if (record.Length > static_cast<std::int16_t>(kComDumpStoredBytes))
        text += " ..";
    switch (record.Kind) {
    case cdSent:
        colour = kDumpColourSent;
        // The record does not keep its variant, so the name depends on the one the caller passes;
        // the masking was already fixed when the frame was stored.
        comment = GetDumpServiceName(record, variant);
        break;
    case cdReceived:
        colour = kDumpColourReceived;
        comment.clear();
        break;
    // Failed and timed-out records come from the receiving side, hence the colour; they show the
    // bytes that had arrived, possibly none.
    case cdFailed:
        colour = kDumpColourReceived;
        comment = "Failed";
        break;
    case cdTimeOver:
        colour = kDumpColourReceived;
        comment = "Time over";
        break;
    default:
        colour = 0;
        comment.clear();
        break;
    }
    gComDumpReadIndex = (gComDumpReadIndex + 1) % kComDumpSlots;
    ++gComDumpLinesRead;
    return true;
}

std::string GetDumpServiceName(ByteView frame, std::int16_t length, ProtocolVariant variant)
{
    const int code = requestServiceCode(frame, variant);
    if (code < 0)
        return {};
    // A bare status answer framed as block 1: the status word where a request has its code.
    if (code == 0) {
        // Eight header bytes and the two of the status word. The length is that of the whole
        // frame, so the bytes at hand are checked as well.
        if (length != 10 || frame.size() < 10)
            return {};
        const int status = frame[8] | (frame[9] << 8);
        if (status == 0)
            return "Status: ok";
        if (status == 50)
            return "Status: No Service";
        return {};
    }
    for (const ServiceName& entry : kServiceNames)
        if (entry.code == code)
            return entry.name;
    return {};
}

std::string GetDumpServiceName(const ComDumpRecord& record, ProtocolVariant variant)
{
    const std::size_t stored =
        std::min<std::size_t>(static_cast<std::size_t>(std::max<std::int16_t>(record.Length, 0)), kComDumpStoredBytes);
    // The view ends at the stored bytes, so the unused rest of the slot is never read as frame
    // data; the full length goes along separately.
    return GetDumpServiceName(ByteView(record.Data.data(), stored), record.Length, variant);
}

} // namespace plclink
