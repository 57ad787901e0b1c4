// The serial dump ring: the last 100 frames sent and received over RS232 and USB, and their display lines.
#pragma once
#include "plclink/link/base/ByteArray.h"
#include "plclink/link/base/LinkState.h"

#include <array>
#include <cstdint>
#include <string>

namespace plclink {

inline constexpr std::size_t kComDumpSlots = 100;
inline constexpr std::size_t kComDumpStoredBytes = 128;

enum ComDumpKind : std::uint8_t {
    cdSent = 1,
    cdReceived = 2,
    cdFailed = 3,
    cdTimeOver = 4,
};

struct ComDumpRecord {
    std::int16_t Length = 0; // of the whole frame
    std::array<std::uint8_t, kComDumpStoredBytes> Data{};
    std::uint8_t Kind = 0;
    // Stored bytes from this index on were blanked (the secret of a Password request); -1 none.
    std::int16_t MaskedFrom = -1;
};

// Colours as 0x00BBGGRR.
inline constexpr std::uint32_t kDumpColourSent = 0x0000FF;
inline constexpr std::uint32_t kDumpColourReceived = 0xFF0000;

// Appends the frame while logging is on and marks new data; otherwise nothing. The variant is the
// one the frame went in.
void LogComDumpFrame(ByteView frame, std::uint8_t kind, ProtocolVariant variant);
// Stores the frame at the write index (the oldest record once the ring is full). The password of a
// sent Password request never reaches the ring: those bytes are blanked, its length and name stay.
void AddComDumpRecord(ByteView frame, std::uint8_t kind, ProtocolVariant variant);
void StartComDump();
void StopComDump();
bool ComDumpLogging();
// Empties the ring (the slots keep their old contents, unreachable).
void ClearComDump();
std::int16_t ComDumpCount();
// Whether a frame was logged since the previous call; clears the mark.
bool ComDumpHasNewData();
// The next record, oldest first; restart goes back to the oldest. False once every record was read.
// Text: each stored byte as two upper-case hex digits and a blank ("** " for a blanked byte), " .."
// after 128 bytes of a longer frame.
bool GetNextComDumpLine(ProtocolVariant variant, bool restart, std::string& text, std::string& comment,
                        std::uint32_t& colour);
// The service of a logged request frame (block 1 of a block frame), in the protocol variant given.
std::string GetDumpServiceName(ByteView frame, std::int16_t length, ProtocolVariant variant);
std::string GetDumpServiceName(const ComDumpRecord& record, ProtocolVariant variant);

} // namespace plclink
