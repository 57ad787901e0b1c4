// Reading the system log ring of a simulated variant-3 controller, in full and following it.
#include "plclink/diag/log/StatisticSave.h"
#include "plclink/diag/log/SystemLogReader.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/services/ControllerServices.h"
#include "plclink/testing/DiagnosisOnSim.h"
#include "plclink/testing/TestLink.h"

namespace plclink::test {
namespace {

struct Reading {
    std::vector<int> results;
    std::vector<DecodedLogEntry> entries; // the delivered ones
    std::vector<std::int32_t> progress;   // after each call
    bool last = false;
};

// A full reading as the callers make it; a reading that does not end is cut off well past any ring.
Reading readLog()
{
    Reading r;
    std::int32_t progress = 0;
    for (bool first = true; !r.last && r.results.size() < 2000; first = false) {
        DecodedLogEntry e;
        const int result = ReadLogEntry(TestLink(), first, e, progress, r.last);
        r.results.push_back(result);
        r.progress.push_back(progress);
        if (result == kLogEntry)
            r.entries.push_back(e);
        if (result == kLogNothing || result == kLogNoAnswer)
            break;
    }
    return r;
}

// One pass of the continuous reading.
std::vector<DecodedLogEntry> readNew()
{
    std::vector<DecodedLogEntry> found;
    std::int32_t progress = 0;
    bool caughtUp = false;
    for (bool check = true; !caughtUp && found.size() < 2000; check = false) {
        DecodedLogEntry e;
        const int result = ReadNewLogEntry(TestLink(), check, e, progress, caughtUp);
        if (result == kLogEntry)
            found.push_back(e);
        if (result == kLogUnknown || result == kLogNoAnswer)
            break;
    }
    return found;
}

std::vector<std::string> detailsOf(const std::vector<DecodedLogEntry>& entries)
{
    std::vector<std::string> details;
    for (const DecodedLogEntry& e : entries)
        details.push_back(e.event + e.detail);
    return details;
}

using SystemLogSimTest = DiagnosisOnSim;

TEST_P(SystemLogSimTest, AnEmptyLogGivesNothingAndAMissingAddressWarns)
{
    startVariant(3);
    writeLogHeader(0, 0);
    Reading r = readLog();
    EXPECT_EQ(r.results, std::vector<int>{kLogNothing});

    auto noLog = layout();
    noLog.systemLogAddress = 0;
    model().setMemoryLayout(noLog);
    gLzsIdentity = "another controller"; // so the map is read again
    gMemoryMapValid = false;
    r = readLog();
    EXPECT_EQ(r.results, std::vector<int>{kLogNothing});
    EXPECT_EQ(window.boxes, std::vector<std::string>{"Missing address: BaseSystemLog"});
}

TEST_P(SystemLogSimTest, AnUnwrappedRingEndsAtItsFillCountAlsoWhenAnEntryStepsOverIt)
{
    startVariant(3);
    writeLogEntries(0,
                    {entry(130, 2, 1), entry(133, 1, 2, true, 5, 6), entry(240, 1, 3, true, 7, 8), entry(128, 9, 4)});
    for (const std::uint32_t fill : {40u, 36u}) {
        SCOPED_TRACE(fill);
        writeLogHeader(fill, fill);
        const Reading r = readLog();
        EXPECT_EQ(r.results, (std::vector<int>{kLogEntry, kLogEntry, kLogEntry}));
        EXPECT_TRUE(r.last);
        EXPECT_EQ(detailsOf(r.entries), (std::vector<std::string>{"Download Application", "Application 1",
                                                                  "Trap 0:Virtual Address Protection"}));
    }
}

TEST_P(SystemLogSimTest, AWrappedRingReadsFromTheWriteOffsetRoundToItAboutOneRequestPer96Bytes)
{
    startVariant(3);
    const std::uint32_t ring = layout().systemLogSize - 48;
    std::vector<sim::controller::Bytes> entries;
    for (std::uint32_t slot = 0; slot < ring / 8; ++slot)
        entries.push_back(entry(128, static_cast<int>(slot % 250), slot));
    writeLogEntries(0, entries);
    writeLogHeader(200, layout().systemLogSize + 1000);
    model().clearRequests();

    const Reading r = readLog();
    ASSERT_EQ(r.entries.size(), ring / 8);
    EXPECT_TRUE(r.last);
    EXPECT_EQ(r.entries.front().time, "0:00:25.000"); // slot 25 sits at position 200
    EXPECT_EQ(r.entries.back().time, "0:00:24.000");

    const auto reads = requestsWithCode(210 + 30);
    // The header, and the ring in two runs (from the write offset to the end, then from the start).
    EXPECT_LE(reads.size(), 2 + (ring + 95) / 96);
    ASSERT_GE(reads.size(), 2u);
    const auto lengthOf = [](const ByteArray& request) { return request[6] | (request[7] << 8); };
    EXPECT_EQ(lengthOf(reads[1]), 104);
    // The block before the ring's end is cut to the bytes left there.
    const auto shortest = std::min_element(reads.begin() + 1, reads.end(), [&](const ByteArray& a, const ByteArray& b) {
        return lengthOf(a) < lengthOf(b);
    });
    EXPECT_LT(lengthOf(*shortest), 104);
}

// The progress counts the bytes the ring holds, not all that were ever written: a wrapped ring's fill
// count may be anything up to the top of its signed word.
TEST_P(SystemLogSimTest, TheProgressCountsTheRingAlsoForAFillCountAtTheTopOfItsWord)
{
    startVariant(3);
    const std::uint32_t ring = layout().systemLogSize - 48;
    std::vector<sim::controller::Bytes> entries;
    for (std::uint32_t slot = 0; slot < ring / 8; ++slot)
        entries.push_back(entry(128, 1, slot));
    writeLogEntries(0, entries);
    for (const std::uint32_t fill : {0x7FFFFFFFu, ring + 1000, 40u}) {
        SCOPED_TRACE(fill);
        writeLogHeader(fill == 40 ? 40 : 200, fill);
        const Reading r = readLog();
        const std::size_t read = fill == 40 ? 5 : ring / 8;
        ASSERT_EQ(r.entries.size(), read);
        EXPECT_EQ(r.progress.front(), static_cast<std::int32_t>(std::min(fill, ring)) - 7 + 8);
        for (std::size_t i = 1; i < r.progress.size(); ++i)
            EXPECT_EQ(r.progress[i] - r.progress[i - 1], 8) << "entry " << i;
    }
}

TEST_P(SystemLogSimTest, AHeaderThatDoesNotFitTheRingIsRefused)
{
    startVariant(3);
    const std::uint32_t size = layout().systemLogSize;
    writeLogEntries(0, {entry(128, 1, 1)});
    for (const std::uint32_t writeOffset : {size - 48, size - 40, size + 8}) {
        SCOPED_TRACE(writeOffset);
        writeLogHeader(writeOffset, size + 500);
        EXPECT_EQ(readLog().results, std::vector<int>{kLogNothing});
    }
}

// A size of 2^31 or more is a 32-bit number the ring's positions cannot reach; the end of memory
// bounds the log too.
TEST_P(SystemLogSimTest, ALogSizeBeyondTheMemoryIsRefusedWithAWarning)
{
    startVariant(3);
    writeLogEntries(0, {entry(128, 1, 1)});
    writeLogHeader(8, 8);
    struct Case {
        std::uint32_t address, size;
        const char* warning;
    };
    const Case cases[] = {
        {layout().systemLogAddress, 0x80000000, "Invalid size: SizeSystemLog 80000000h"},
        {0x1000, 0xFFFFF000, "Invalid size: SizeSystemLog FFFFF000h"},
        {layout().systemLogAddress, 0x30000000, "Invalid size: SizeSystemLog 30000000h"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning);
        auto huge = layout();
        huge.systemLogAddress = c.address;
        huge.systemLogSize = c.size;
        model().setMemoryLayout(huge);
        gLzsIdentity = "another controller";
        gMemoryMapValid = false;
        window.boxes.clear();
        EXPECT_EQ(readLog().results, std::vector<int>{kLogNothing});
        EXPECT_EQ(window.boxes, std::vector<std::string>{c.warning});
        EXPECT_TRUE(readNew().empty());
    }
}

// "System Statistic" in service mode writes STATISTIC.TXT and then opens its window: two readings of
// one map, one warning. A map read later that gives the fault again, after a sound one, warns again.
TEST_P(SystemLogSimTest, TheFaultOfALogLocationIsToldOnceForTheReadingsThatMeetIt)
{
    startVariant(3);
    writeStatistics({});
    writeLogEntries(0, {entry(128, 1, 1)});
    writeLogHeader(8, 8);
    const auto sound = layout();
    auto huge = sound;
    huge.systemLogSize = 0x80000000;
    auto missing = sound;
    missing.systemLogAddress = 0;
    const auto readMap = [&](const sim::controller::MemoryLayout& map) {
        model().setMemoryLayout(map);
        gLzsIdentity = "another controller";
        gMemoryMapValid = false;
    };
    for (const auto& [map, warning] : {std::pair{huge, "Invalid size: SizeSystemLog 80000000h"},
                                       std::pair{missing, "Missing address: BaseSystemLog"}}) {
        SCOPED_TRACE(warning);
        readMap(map);
        window.boxes.clear();
        EXPECT_TRUE(SaveStatisticFile(TestLink(), true).written);
        EXPECT_EQ(readLog().results, std::vector<int>{kLogNothing});
        EXPECT_EQ(window.boxes, std::vector<std::string>{warning});

        readMap(sound);
        EXPECT_EQ(readLog().entries.size(), 1u);
        readMap(map);
        EXPECT_EQ(readLog().results, std::vector<int>{kLogNothing});
        EXPECT_EQ(window.boxes, (std::vector<std::string>{warning, warning}));
    }
}

TEST_P(SystemLogSimTest, FollowingShowsEachNewEntryOnceAndNeverRunsPastTheWriteOffset)
{
    startVariant(3);
    writeLogEntries(0, {entry(130, 1, 1), entry(133, 1, 2, true, 5, 6), entry(240, 1, 3, true, 7, 8)});
    writeLogHeader(40, 40);
    ASSERT_EQ(readLog().entries.size(), 3u);

    EXPECT_TRUE(readNew().empty());
    ASSERT_TRUE(model().appendLogEntry(entry(146, 0, 9, true, 0x42, 0)));
    ASSERT_TRUE(model().appendLogEntry(entry(128, 3, 10)));
    EXPECT_EQ(detailsOf(readNew()), (std::vector<std::string>{"Error Reset", "TEST = 3"}));
    EXPECT_TRUE(readNew().empty());
    ASSERT_TRUE(model().appendLogEntry(entry(129, 1, 11)));
    EXPECT_EQ(detailsOf(readNew()), std::vector<std::string>{"Resetcaused by Power-On"});

    // A log emptied on the controller is followed again from its start.
    ASSERT_TRUE(ClearStatistic(TestLink(), 2).done());
    EXPECT_TRUE(readNew().empty());
    ASSERT_TRUE(model().appendLogEntry(entry(128, 4, 12)));
    EXPECT_EQ(detailsOf(readNew()), std::vector<std::string>{"TEST = 4"});
}

TEST_P(SystemLogSimTest, FollowingAWrappedRingGoesRoundItsEnd)
{
    startVariant(3);
    auto small = layout();
    small.systemLogSize = 48 + 64; // a ring of 64 bytes
    model().setMemoryLayout(small);
    gLzsIdentity = "another controller";
    gMemoryMapValid = false;
    writeLogHeader(0, 0);
    for (int i = 0; i < 7; ++i)
        ASSERT_TRUE(model().appendLogEntry(entry(128, i, static_cast<std::uint32_t>(i))));
    ASSERT_EQ(readLog().entries.size(), 7u);

    for (int i = 7; i < 10; ++i)
        ASSERT_TRUE(model().appendLogEntry(entry(128, i, static_cast<std::uint32_t>(i))));
    EXPECT_EQ(detailsOf(readNew()), (std::vector<std::string>{"TEST = 7", "TEST = 8", "TEST = 9"}));

    const Reading again = readLog();
    EXPECT_EQ(detailsOf(again.entries), (std::vector<std::string>{"TEST = 2", "TEST = 3", "TEST = 4", "TEST = 5",
                                                                  "TEST = 6", "TEST = 7", "TEST = 8", "TEST = 9"}));
}

INSTANTIATE_TEST_SUITE_P(Links, SystemLogSimTest, testing::Values(Link::Rs232), linkName);

} // namespace
} // namespace plclink::test
