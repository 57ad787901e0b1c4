// The statistics counters and the statistic files, from a simulated controller.
#include "plclink/diag/log/StatisticCounters.h"
#include "plclink/diag/log/StatisticFile.h"
#include "plclink/diag/log/StatisticSave.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/WholeFileRead.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/operations/Operations.h"
#include "plclink/testing/DiagnosisOnSim.h"
#include "plclink/testing/TestLink.h"

#include <algorithm>

namespace plclink::test {
namespace {

// Calls the reader with first set once and then cleared, until it reports the last counter. That
// last counter is still collected; a failed call ends the loop with what was gathered so far,
// which may be nothing.
std::vector<StatisticCounter> readCounters()
{
    std::vector<StatisticCounter> counters;
    bool last = false;
    for (bool first = true; !last; first = false) {
        StatisticCounter c;
        if (!ReadStatisticCounter(TestLink(), first, c, last))
            break;
        counters.push_back(c);
    }
    return counters;
}

// The marker text makes a file that cannot be read differ from an empty one in the comparisons.
std::string fileText(const std::string& path) { return ReadFileWhole(path).value_or("<missing>"); }

using StatisticsSimTest = DiagnosisOnSim;

TEST_P(StatisticsSimTest, Variant2CountersAreSixteenBitsTheLastUnsigned)
{
    startVariant(2);
    // The first four counters lie two bytes apart from offset 8, the fifth at offset 24. The same
    // FFFFh is written to the first and the fifth to show the difference in sign: -1 against
    // 65535.
    writeStatistics({{8, le16(0xFFFF)}, {10, le16(3)}, {14, le16(0x7FFF)}, {24, le16(0xFFFF)}});
    const auto counters = readCounters();
    ASSERT_EQ(counters.size(), 5u);
    EXPECT_EQ(counters[0].name, "Temperature Max [celsius]");
    EXPECT_EQ(counters[0].value, "-1");
    EXPECT_EQ(counters[1].value, "3");
    EXPECT_EQ(counters[3].value, "32767");
    EXPECT_EQ(counters[4].name, "Overvoltage Max");
    EXPECT_EQ(counters[4].value, "65535");
}

TEST_P(StatisticsSimTest, Variant3CountersAreBlankSignedAndTheOperationTimeInWholeHours)
{
    startVariant(3);
    // Counter n lies at offset 4 + 4 * n, so 72 is counter 17, the last. 7199 seconds are one
    // second short of two hours and must give 1, not 2. FFFFFFF6h is -10, whose sign takes the
    // place of the leading blank.
    writeStatistics({{4, le32(7199)}, {8, le32(12)}, {16, le32(0xFFFFFFF6)}, {72, le32(3)}});
    const auto counters = readCounters();
    ASSERT_EQ(counters.size(), 18u);
    EXPECT_EQ(counters[0].name, "Operation Time [hours]");
    EXPECT_EQ(counters[0].value, " 1");
    EXPECT_EQ(counters[1].value, " 12");
    EXPECT_EQ(counters[3].value, "-10");
    EXPECT_EQ(counters[17].name, "Board Link Warnings");
    EXPECT_EQ(counters[17].value, " 3");

    // A statistic address of 0 means that the controller has no such block. The identity is
    // changed so that this layout is read in place of the map already held.
    auto noBlock = layout();
    noBlock.statisticAddress = 0;
    model().setMemoryLayout(noBlock);
    gLzsIdentity = "another controller";
    EXPECT_TRUE(readCounters().empty());
}

TEST_P(StatisticsSimTest, StatisticTxtHoldsCountersAnEmptyLineAndTheLogUpToAnUnknownEvent)
{
    startVariant(3);
    writeStatistics({{4, le32(3600)}});
    // Three entries of 8 bytes fill the log to 24. The middle one has the unknown event 0, so the
    // reading ends there and the third, which would print as a TEST line, must not appear in the
    // file.
    writeLogEntries(0, {entry(130, 2, 1), entry(0, 0, 2), entry(128, 5, 3)});
    writeLogHeader(24, 24);
    const StatisticSaveResult saved = SaveStatisticFile(TestLink(), true);
    EXPECT_TRUE(saved.delivered);
    EXPECT_TRUE(saved.written);
    EXPECT_FALSE(gBusy);
    const std::string text = fileText(dir.file("STATISTIC.TXT"));
    // The two blanks are the separator and the value's own leading blank: 22 + 1 + 2 characters
    // and CR LF make 27.
    EXPECT_EQ(text.substr(0, 27), "Operation Time [hours]  1\r\n");
    EXPECT_NE(text.find("Board Link Warnings  0\r\n\r\n0:00:01.000 Download  Application  \r\n"), std::string::npos);
    EXPECT_EQ(text.find("TEST"), std::string::npos);
}

TEST_P(StatisticsSimTest, StatisticLgIsTheSameEachTimeAndTurnsBackIntoTheTextLines)
{
    startVariant(3);
    writeStatistics({{44, le32(2)}});
    // Entries with two extra words take 16 bytes instead of 8, so these two fill the log to 32.
    writeLogEntries(0, {entry(129, 5, 3725, true, 1, 2), entry(145, 1, 3726, true, 0x03001234, 0)});
    writeLogHeader(32, 32);
    ASSERT_TRUE(SaveStatisticFile(TestLink(), true).written);
    ASSERT_TRUE(SaveStatisticFile(TestLink(), false).written);
    const std::string first = fileText(dir.file("STATISTIC.LG"));

    window.boxAnswer = 6; // Yes, overwrite
    ASSERT_TRUE(SaveStatisticFile(TestLink(), false).written);
    // A single box after three savings: neither the text file nor the first STATISTIC.LG raised a
    // question, only the replacement did.
    EXPECT_EQ(window.boxes, std::vector<std::string>{dir.file("STATISTIC.LG")});
    EXPECT_EQ(fileText(dir.file("STATISTIC.LG")), first);
    EXPECT_EQ(first.size() % 4, 0u);

    std::string expected;
    // This must be read before DoLgToTxt runs, since that replaces the same STATISTIC.TXT with the
    // padded lines.
    const std::string text = fileText(dir.file("STATISTIC.TXT"));
    // Builds the padded form of each text line. A line of 25 characters grows to 28 before the two
    // blanks and CR LF; an empty line stays empty and gets only those. The loop needs CR LF after
    // the last line too.
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find("\r\n", at);
        std::string line = text.substr(at, end - at);
        line.resize((line.size() + 3) / 4 * 4, ' ');
        expected += line + "  \r\n";
        at = end + 2;
    }
    DoLgToTxt(dir.file("STATISTIC.LG")); // writes STATISTIC.TXT beside it
    EXPECT_EQ(fileText(dir.file("STATISTIC.TXT")), expected);

    window.boxAnswer = 7; // No: the file stays as it is
    // The changed counter would alter the file, so equal contents afterwards prove that it was not
    // replaced. A refusal also clears delivered, not only written.
    writeStatistics({{44, le32(9)}});
    EXPECT_FALSE(SaveStatisticFile(TestLink(), false).delivered);
    EXPECT_EQ(fileText(dir.file("STATISTIC.LG")), first);
}

// Whether a file may be replaced is the user's to say, also under a preset automatic answer.
TEST_P(StatisticsSimTest, TheOverwriteQuestionOfStatisticLgIsAlwaysAsked)
{
    startVariant(2);
    writeStatistics({});
    const std::string path = dir.write("STATISTIC.LG", "kept");
    // The preset answer and the window's answer are opposites, so the result shows which of them
    // decided.
    gAutoAnswer = mbYes;
    window.boxAnswer = mbNo;
    EXPECT_FALSE(SaveStatisticFile(TestLink(), false).written);
    EXPECT_EQ(window.boxes, std::vector<std::string>{path});
    EXPECT_EQ(window.boxTitles, std::vector<std::string>{"Overwrite"});
    EXPECT_EQ(fileText(path), "kept");
}

// A controller that refuses every read (its password was not given) delivers nothing to replace them.
TEST_P(StatisticsSimTest, AReadingThatDeliversNothingAsksNothingAndLeavesTheFormerFiles)
{
    for (const int variant : {2, 3}) {
        SCOPED_TRACE(variant);
        auto config = variantConfig(variant);
        config.password = "secret";
        start(config);
        connect();
        const std::string lg = dir.write("STATISTIC.LG", std::string(524, 'x'));
        const std::string txt = dir.write("STATISTIC.TXT", "former counters\r\n");
        // Drops the messages of the former variant and of connecting, so that just the two
        // readings below are counted.
        window.boxes.clear();
        // With Yes as the answer, an overwrite question asked by mistake would replace the file
        // and fail the content checks too.
        window.boxAnswer = mbYes;
        for (const bool plain : {false, true}) {
            const StatisticSaveResult saved = SaveStatisticFile(TestLink(), plain);
            EXPECT_FALSE(saved.delivered);
            EXPECT_FALSE(saved.written);
            EXPECT_FALSE(gBusy);
        }
        // Each reading says why it failed; no one is asked to overwrite a file with nothing.
        EXPECT_EQ(window.boxes, std::vector<std::string>(2, "Statistic read failed: wrong password"));
        EXPECT_EQ(std::ranges::count(window.boxTitles, "Overwrite"), 0);
        EXPECT_EQ(fileText(lg), std::string(524, 'x'));
        EXPECT_EQ(fileText(txt), "former counters\r\n");
    }
}

TEST_P(StatisticsSimTest, AFileThatCannotBeWrittenIsReported)
{
    startVariant(2);
    writeStatistics({});
    // The parent folder does not exist either, so the file cannot be created. The counters are
    // read all the same, which is why delivered and written differ here.
    SetAppFolder((dir.path() / "missing" / "folder").string());
    const StatisticSaveResult saved = SaveStatisticFile(TestLink(), true);
    EXPECT_TRUE(saved.delivered);
    EXPECT_FALSE(saved.written);
}

INSTANTIATE_TEST_SUITE_P(Links, StatisticsSimTest, testing::Values(Link::Rs232), linkName);

} // namespace
} // namespace plclink::test
