// The system log ring's position with any header words, ring size and entry lengths: a header is
// taken exactly when its write offset lies in the ring and its fill count is not negative; the
// progress starts from the bytes the ring holds less 7 and grows by each entry passed, never past
// the top of 32 bits; the full reading ends within the entries the ring can hold; the following
// stays in the ring and ends at the write offset; no byte past the header is read.
#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/FuzzInput.h"
#include "plclink/diag/log/LogRingPosition.h"

#include <algorithm>
#include <cstdint>
#include <limits>

using namespace plclink;

namespace {

constexpr std::size_t kMaxInput = 4096;
constexpr std::int64_t kLogFrame = 48; // header and tail: the map's size less this is the ring

std::int32_t wordAt(ByteView bytes, std::size_t offset)
{
    std::uint32_t word = 0;
    for (std::size_t i = 0; i < 4; ++i)
        word |= std::uint32_t{bytes[offset + i]} << (8 * i);
    return static_cast<std::int32_t>(word);
}

// One entry passed: the progress grows by its length, held at the top of 32 bits.
void expectGrowth(std::int32_t before, std::int32_t after, std::int32_t length)
{
    const std::int64_t grown = std::int64_t{before} + length;
    fuzz::expect(after == std::min<std::int64_t>(grown, std::numeric_limits<std::int32_t>::max()),
                 "the progress grows by each entry");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::FuzzInput input(data, std::min(size, kMaxInput));
    // The reader takes maps of fewer than 2^31 bytes.
    const std::int64_t ring = std::int64_t{input.take<std::uint32_t>() & 0x7FFFFFFFu} - kLogFrame;
    const auto fullEntries = input.take<std::uint8_t>();
    const fuzz::ExactBytes exact(input.takeBytes(LogRingPosition::kHeaderSize));
    const ByteView header = exact.view();
    const ByteArray lengths = input.restBytes();
    const auto lengthAt = [&](std::size_t i) {
        return (lengths[i] & 1) ? LogRingPosition::kLongestEntry : LogRingPosition::kShortestEntry;
    };

    LogRingPosition position;
    const bool taken = position.takeHeader(header, ring);
    const bool fits = header.size() == std::size_t(LogRingPosition::kHeaderSize) &&
                      ring >= LogRingPosition::kLongestEntry && wordAt(header, 8) >= 0 && wordAt(header, 8) < ring &&
                      wordAt(header, 12) >= 0;
    fuzz::expect(taken == fits, "a header is taken when its words fit the ring");
    if (!taken)
        return 0;
    const std::int32_t fill = wordAt(header, 12);
    fuzz::expect(position.progress() == std::min<std::int64_t>(fill, ring) - 7, "the progress starts from the ring");

    std::size_t next = 0;
    if (position.startFull()) {
        bool newest = false;
        for (std::size_t passed = 0; !newest && passed < fullEntries && next < lengths.size(); ++passed) {
            const std::int32_t before = position.progress();
            newest = position.advanceFull(lengthAt(next));
            expectGrowth(before, position.progress(), lengthAt(next++));
            fuzz::expect(std::int64_t(passed) < ring / LogRingPosition::kShortestEntry,
                         "a full reading passes no more entries than the ring holds");
            fuzz::expect(position.readPos() >= 0 && (!position.wrapped() || position.readPos() < ring),
                         "a wrapped ring's position stays in it");
        }
    } else {
        fuzz::expect(fill == 0 && position.progress() == 0, "only an empty log has nothing to read");
    }

    position.followFromHeader();
    bool caughtUp = position.atWriteOffset();
    for (std::int64_t passed = 0; !caughtUp && next < lengths.size(); ++passed) {
        const std::int32_t before = position.progress();
        caughtUp = position.advanceNew(lengthAt(next));
        expectGrowth(before, position.progress(), lengthAt(next++));
        fuzz::expect(position.readPos() >= 0 && position.readPos() < ring, "the following stays in the ring");
        fuzz::expect(caughtUp == position.atWriteOffset(), "the following ends at the write offset");
        fuzz::expect(passed <= ring / LogRingPosition::kShortestEntry, "the following goes round the ring once");
    }
    return 0;
}
