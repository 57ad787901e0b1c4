#include "plclink/diag/log/SystemLogReader.h"

#include "plclink/diag/log/ErrorCodeTexts.h"
#include "plclink/diag/log/LogRingPosition.h"
#include "plclink/link/base/HexText.h"
#include "plclink/link/base/ModuleStateReset.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/services/ControllerServices.h"
#include "plclink/link/services/MemoryServices.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

namespace plclink {
namespace {

constexpr std::int32_t kHeaderSize = LogRingPosition::kHeaderSize;
constexpr std::int32_t kTailSize = 32;
constexpr std::int32_t kBlockSize = 96;
constexpr std::int32_t kEntryBytes = LogRingPosition::kLongestEntry;
constexpr std::int32_t kShortestEntry = LogRingPosition::kShortestEntry;

struct ReaderState {
    LogRingPosition position;
    ByteArray block;
    Address blockAddress = 0;     // 0: the cache is empty
    std::int32_t blockUseful = 0; // entries starting this far into the block are served from it
    std::int32_t lastCaughtUpOffset = 0;
    bool entryRead = false; // some entry was read since the program started
    // The faulty log location of the map last warned about: the statistic file and the window that
    // follows it read the same map in one go, and the engineer is told once.
    std::optional<std::pair<Address, std::uint32_t>> warnedLocation;
};

ReaderState& state()
{
    static ReaderState s;
    return s;
}

const ModuleStateReset s_reset{StateLayer::App, [] { state() = ReaderState{}; }};

// The map's size is a 32-bit number, so the ring may hold more bytes than a header word counts.
std::int64_t ringSize() { return static_cast<std::int64_t>(gSystemLogSize) - kHeaderSize - kTailSize; }

// A log past the end of the 32-bit address space, or one of 2^31 bytes or more, whose positions the
// header's signed words cannot count, is no log of the controller's.
bool logFitsMemory()
{
    return std::uint64_t{gSystemLogAddress} + gSystemLogSize <= 0x100000000u && gSystemLogSize < 0x80000000u;
}

// Why the map's log location cannot be read.
std::optional<std::string> logLocationFault()
{
    if (gSystemLogAddress == 0)
        return "Missing address: BaseSystemLog";
    if (!logFitsMemory())
        return "Invalid size: SizeSystemLog " + DWordToHex(gSystemLogSize) + "h";
    return std::nullopt;
}

bool readMemory(LinkContext& link, Address address, std::int32_t length, ByteArray& data)
{
    std::int16_t status = 0;
    return DumpMemory(link, address, maRamData, data, static_cast<std::int16_t>(length), status) &&
           data.size() >= static_cast<std::size_t>(length);
}

// The header's write offset and fill count, when the controller answers and they fit the ring.
bool readHeader(LinkContext& link)
{
    ByteArray header;
    return logFitsMemory() && readMemory(link, gSystemLogAddress, kHeaderSize, header) &&
           state().position.takeHeader(header, ringSize());
}

// Within 32 bits, as the log fits memory and the position stays in its ring.
Address entryAddress() { return gSystemLogAddress + static_cast<Address>(kHeaderSize + state().position.readPos()); }

bool readThroughCache(LinkContext& link, ByteArray& entry)
{
    ReaderState& s = state();
    const Address address = entryAddress();
    if (s.blockAddress != 0 && address >= s.blockAddress &&
        std::int64_t{address} < std::int64_t{s.blockAddress} + s.blockUseful) {
        entry = MidBytes(s.block, static_cast<std::int16_t>(address - s.blockAddress), kEntryBytes);
        return true;
    }
    const std::int64_t limit = std::int64_t{gSystemLogAddress} + gSystemLogSize - kTailSize;
    const auto useful = static_cast<std::int32_t>(std::min<std::int64_t>(kBlockSize, limit - address));
    if (useful <= 0)
        return false;
    // Eight bytes more, so that a 16-byte entry in the block's last slot comes whole.
    ByteArray block;
    if (!readMemory(link, address, useful + kShortestEntry, block))
        return false;
    s.block = std::move(block);
    s.blockAddress = address;
    s.blockUseful = useful;
    entry = LeftBytes(s.block, kEntryBytes);
    return true;
}

bool startFullReading(LinkContext& link)
{
    if (!gMemoryMapValid && !ReadIdentityAndMemoryMap(link)) {
        InitErrorCodeTexts();
        return false;
    }
    ReaderState& s = state();
    const std::optional<std::string> fault = logLocationFault();
    if (!fault) {
        s.warnedLocation.reset();
    } else if (const std::pair location{gSystemLogAddress, gSystemLogSize}; s.warnedLocation != location) {
        link.feedback.showWarning(*fault);
        s.warnedLocation = location;
    }
    InitErrorCodeTexts();
    if (fault || !readHeader(link))
        return false;
    s.block.clear();
    s.blockAddress = 0;
    if (s.position.startFull())
        return true;
    s.lastCaughtUpOffset = s.position.writeOffset();
    return false;
}

} // namespace

int ReadLogEntry(LinkContext& link, bool first, DecodedLogEntry& entry, std::int32_t& progress, bool& last)
{
    ReaderState& s = state();
    if (first) {
        last = false;
        if (!startFullReading(link))
            return kLogNothing;
    }
    ByteArray bytes;
    if (!readThroughCache(link, bytes))
        return s.entryRead ? kLogNoAnswer : kLogNothing;
    s.entryRead = true;
    const int result = DecodeLogEntry(bytes, entry);
    if (s.position.advanceFull(entry.length)) {
        last = true;
        // The following goes on from the newest entry, not from the slots after it.
        s.position.catchUp();
        s.lastCaughtUpOffset = s.position.writeOffset();
    }
    progress = s.position.progress();
    return result;
}

int ReadNewLogEntry(LinkContext& link, bool check, DecodedLogEntry& entry, std::int32_t& progress, bool& caughtUp)
{
    ReaderState& s = state();
    caughtUp = false;
    if (check) {
        if (!readHeader(link))
            return kLogNoAnswer;
        progress = s.position.progress();
        if (s.position.writeOffset() == s.lastCaughtUpOffset)
            return kLogUnknown;
        s.position.followFromHeader();
    }
    if (s.position.atWriteOffset()) {
        caughtUp = true;
        s.lastCaughtUpOffset = s.position.writeOffset();
        return kLogUnknown;
    }
    ByteArray bytes;
    if (!readMemory(link, entryAddress(), kEntryBytes, bytes))
        return kLogNoAnswer;
    const int result = DecodeLogEntry(bytes, entry);
    if (s.position.advanceNew(entry.length)) {
        caughtUp = true;
        s.lastCaughtUpOffset = s.position.writeOffset();
    }
    progress = s.position.progress();
    return result;
}

} // namespace plclink
