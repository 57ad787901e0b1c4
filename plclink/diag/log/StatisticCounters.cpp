/*
 * Fetches the controller's statistics block once and hands out its counters one per call, using a
 * table per variant that gives each counter's name, offset and number format. ReadStatisticCounter
 * keeps the block and the next number in one reader shared by the whole program, so a second
 * reading started midway takes over from the first. DecodeStatisticCounter does the lookup without
 * touching that state.
 */
#include "plclink/diag/log/StatisticCounters.h"

#include "plclink/link/base/ModuleStateReset.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/services/ControllerServices.h"
#include "plclink/link/services/MemoryServices.h"
#include "plclink/link/services/ServiceMessages.h"

#include <array>
#include <span>

namespace plclink {
namespace {

enum class Value { Signed16, Unsigned16, Signed32, Hours32 };

struct CounterRow {
    const char* name;
    std::size_t offset;
    Value kind;
};

constexpr std::array<CounterRow, 5> kVariant2{{
    {"Temperature Max [celsius]", 8, Value::Signed16},
    {"Temperature Min [celsius]", 10, Value::Signed16},
    {"Temperature Average [celsius]", 12, Value::Signed16},
    {"Temperature Cyclings", 14, Value::Signed16},
    {"Overvoltage Max", 24, Value::Unsigned16},
}};

// Row order is the order of delivery. The last row uses bytes 72 to 75, the end of the 76-byte
// block; a row beyond that needs a larger kStatisticBlockSize, because valueText does not check
// offsets.
constexpr std::array<CounterRow, 18> kVariant3{{
    {"Operation Time [hours]", 4, Value::Hours32},
    {"Bootproject Loadings", 8, Value::Signed32},
    {"PCB Temperature Max [celsius]", 12, Value::Signed32},
    {"PCB Temperature Min [celsius]", 16, Value::Signed32},
    {"PCB Temperature Average [celsius]", 20, Value::Signed32},
    {"PCB Temperature Cyclings", 24, Value::Signed32},
    {"CPU Temperature Max [celsius]", 28, Value::Signed32},
    {"CPU Temperature Min [celsius]", 32, Value::Signed32},
    {"CPU Temperature Average [celsius]", 36, Value::Signed32},
    {"Overvoltage Max", 40, Value::Signed32},
    {"Power On Resets", 44, Value::Signed32},
    {"Watchdog Resets", 48, Value::Signed32},
    {"Software Resets", 52, Value::Signed32},
    {"Traps", 56, Value::Signed32},
    {"Other Resets", 60, Value::Signed32},
    {"Timebase Errors", 64, Value::Signed32},
    {"Board Link Errors", 68, Value::Signed32},
    {"Board Link Warnings", 72, Value::Signed32},
}};

// An empty table makes every number out of range, so other variants deliver no counter.
std::span<const CounterRow> tableOf(int variant)
{
    if (variant == 2)
        return kVariant2;
    if (variant == 3)
        return kVariant3;
    return {};
}

// A blank stands where a minus would, so 5 gives " 5" and -5 gives "-5". The 16-bit kinds do
// without it.
std::string blankSigned(std::int64_t value) { return (value < 0 ? "" : " ") + std::to_string(value); }

std::string valueText(ByteView block, const CounterRow& row)
{
    // Low byte first. The bytes F6 FF give -10 as Signed16 and 65526 as Unsigned16.
    const std::uint32_t low = block[row.offset] | (std::uint32_t{block[row.offset + 1]} << 8);
    switch (row.kind) {
    case Value::Signed16: return std::to_string(static_cast<std::int16_t>(low));
    case Value::Unsigned16: return std::to_string(low);
    case Value::Signed32: return blankSigned(ReadDWordLE(block.subspan(row.offset)));
    case Value::Hours32: {
        // Widened to 64 bits so that negating the lowest 32-bit value cannot overflow.
        const std::int64_t seconds = ReadDWordLE(block.subspan(row.offset));
        // Whole hours, rounded down also for a negative count.
        return blankSigned(seconds >= 0 ? seconds / 3600 : -((-seconds + 3599) / 3600));
    }
    }
    return {};
}

struct CounterReader {
    ByteArray block;
    int next = 1;
    bool readable = false;
};

CounterReader& reader()
{
    static CounterReader r;
    return r;
}

const ModuleStateReset s_reset{StateLayer::App, [] { reader() = CounterReader{}; }};

} // namespace

bool DecodeStatisticCounter(ByteView block, int variant, int number, StatisticCounter& counter, bool& last)
{
    const std::span<const CounterRow> table = tableOf(variant);
    // The size check covers every offset in both tables.
    if (number < 1 || static_cast<std::size_t>(number) > table.size() ||
        block.size() < std::size_t(kStatisticBlockSize))
        return false;
    const CounterRow& row = table[static_cast<std::size_t>(number - 1)];
    counter = {row.name, valueText(block, row)};
    last = static_cast<std::size_t>(number) == table.size();
    return true;
}

bool ReadStatisticCounter(LinkContext& link, bool first, StatisticCounter& counter, bool& last)
{
    CounterReader& r = reader();
    if (first) {
        // Dropped before the transfer, so a failed reading cannot deliver counters from an earlier
        // block.
        r.readable = false;
        r.next = 1;
        last = false;
        if (ReadIdentityAndMemoryMap(link) && gStatisticAddress != 0) {
            // The same array takes the request out (address, size and a word of 5) and brings the
            // answer back.
            ByteArray data = AppendBytes(AppendBytes(DWordToBytes(gStatisticAddress), WordToBytes(kStatisticBlockSize)),
                                         WordToBytes(5));
            std::int16_t status = 0;
            r.readable = UploadData(link, data, status) && data.size() >= std::size_t(kStatisticBlockSize);
            r.block = std::move(data);
            // A controller that answers but keeps its counters back must not end the reading unsaid.
            if (!r.readable)
                link.feedback.showWarning("Statistic read failed" +
                                          (status != rsDone ? ": " + RefusalText(status) : std::string()));
        }
    }
    if (!r.readable || !DecodeStatisticCounter(r.block, link.variant, r.next, counter, last))
        return false;
    // Advances only after a delivery; a false result leaves the number where it was.
    ++r.next;
    return true;
}

} // namespace plclink
