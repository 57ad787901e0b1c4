// The pure parts of the bootstrap path: the selection blocks file, the sector tables and marks, and
// what the hardware test shows of an answer.
#include "plclink/image/ImageState.h"
#include "plclink/image/bootstrap/BootstrapRun.h"
#include "plclink/image/bootstrap/ControllerSelect.h"
#include "plclink/image/bootstrap/FlashSectors.h"
#include "plclink/link/base/AnsiTextFile.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/testing/FreshStateTest.h"
#include "plclink/testing/H86TestText.h"
#include "plclink/testing/TestLink.h"

#include <gtest/gtest.h>

// Inside the tests' namespace, so that the H86 text helpers need no list of their names.
namespace plclink::test {
namespace {

// Checks, with no serial port involved, how selection block text is parsed, how flash addresses
// map to sectors, and which answer bytes the hardware test shows. The sector cases feed H86 lines
// one at a time and then read the marks from gSectorMarks. Base address and marks are global and
// outlive a call, so a case sets the variant, zeroes the base and clears the marks before its
// first line. Block texts are built here from a repeated hex digit, so their length can be varied
// by single bytes.
std::string blockLine(std::uint8_t fill, std::size_t bytes = kSelectionBlockLength)
{
    // Two digits make a byte, so blockLine(1) is 256 times "1", or 128 bytes of 11. The mask keeps
    // the index inside the 16 digits.
    return std::string(2 * bytes, "0123456789ABCDEF"[fill & 0xF]) + "\r\n";
}

TEST(SelectionBlocks, TheShippedFileHoldsFourBlocksThatDifferAsTheSequencesNeed)
{
    const std::optional<std::string> text = ReadAnsiTextFile(SHIPPED_SELECTION_BLOCKS);
    ASSERT_TRUE(text);
    const std::optional<SelectionBlocks> blocks = ParseSelectionBlocks(*text);
    ASSERT_TRUE(blocks);
    for (const ByteArray& block : *blocks)
        EXPECT_EQ(block.size(), kSelectionBlockLength);
    for (int kind : {2, 3}) {
        SCOPED_TRACE(kind);
        // Kinds count from 1 and blocks from 0, so kind 2 is blocks[1]. Kinds 2 and 3 may differ
        // from the first block in their last byte alone.
        const ByteArray& other = (*blocks)[static_cast<std::size_t>(kind - 1)];
        EXPECT_TRUE(std::equal(other.begin(), other.end() - 1, (*blocks)[0].begin())) << "the first 127 bytes agree";
        EXPECT_NE(other.back(), (*blocks)[0].back());
    }
    EXPECT_NE((*blocks)[3], (*blocks)[0]);
    const ByteArray sequence = SelectionSequence(*blocks, 4);
    // 4 zero bytes and a block of 128 make 132. The length is asserted because the next lines cut
    // the sequence at its fourth byte.
    ASSERT_EQ(sequence.size(), 132u);
    EXPECT_EQ(ByteArray(sequence.begin(), sequence.begin() + 4), ByteArray(4, 0));
    EXPECT_EQ(ByteArray(sequence.begin() + 4, sequence.end()), (*blocks)[3]);
}

TEST(SelectionBlocks, AnyOtherContentIsRefused)
{
    // A valid text from which the bad cases are derived, so that a refusal can be put down to the
    // one thing changed.
    const std::string four = blockLine(1) + blockLine(2) + blockLine(3) + blockLine(4);
    struct Case {
        const char* name;
        std::string text;
        bool usable;
    };
    // The usable case ends with 256 letters a, indented and followed by a comment, which still
    // count as 128 bytes. The bad digit replaces a character instead of being inserted, so the
    // block keeps its length and fails for its content.
    const Case cases[] = {
        {"four blocks with comments, blanks and lower case",
         "# head\r\n" + blockLine(1) + "\r\n" + blockLine(2) + blockLine(3) + "  " + std::string(256, 'a') + " # x\r\n",
         true},
        {"three blocks", blockLine(1) + blockLine(2) + blockLine(3), false},
        {"five blocks", four + blockLine(5), false},
        {"a block one byte short", blockLine(1) + blockLine(2) + blockLine(3) + blockLine(4, 127), false},
        {"a block one byte long", blockLine(1) + blockLine(2) + blockLine(3) + blockLine(4, 129), false},
        {"a character that is no hex digit", four.substr(0, 10) + "G" + four.substr(11), false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParseSelectionBlocks(c.text).has_value(), c.usable);
    }
}

TEST(FlashSectorTables, BoundsAndCountsByVariant)
{
    const FlashSectorTables v2 = FlashSectorTablesFor(pvC167);
    // The table holds bounds, so 12 entries enclose 11 sectors with the indices 0 to 10.
    EXPECT_EQ(v2.first.size(), 12u);
    EXPECT_TRUE(v2.second.empty());
    EXPECT_EQ(v2.sectorCount, 11);
    EXPECT_EQ(FlashSectorTablesFor(pvVorplex).first, v2.first);
    const FlashSectorTables v3 = FlashSectorTablesFor(pvTricore);
    EXPECT_EQ(v3.first.size(), 14u);
    ASSERT_EQ(v3.second.size(), 35u);
    EXPECT_EQ(v3.second[31], 0xA0BE0000u);
    EXPECT_EQ(v3.second.back(), 0xA0BF8000u);
    EXPECT_EQ(v3.sectorCount, 35);
}

class SectorMarkTest : public test::FreshStateTest {
protected:
    // Turns the flags into the indices of the set ones, {false, true, true} into {1, 2}, so a
    // failed comparison prints sector numbers.
    std::vector<int> marked(const std::vector<bool>& used)
    {
        std::vector<int> at;
        for (std::size_t i = 0; i < used.size(); ++i)
            if (used[i])
                at.push_back(static_cast<int>(i));
        return at;
    }
};

TEST_F(SectorMarkTest, DataRecordsMarkTheSectorsOfTheirFirstAndLastByte)
{
    struct Case {
        const char* name;
        std::uint8_t variant;
        std::vector<std::string> lines;
        bool inRange;
        std::vector<int> first;
        std::vector<int> second;
    };
    const ByteArray sixteen(16, 0x11);
    // Addresses are base plus offset. FFF8 with 16 bytes ends at 10007, hence sectors 0 and 1.
    // Linear base 0007 stands for 70000, so offset 8000 gives 78000 in sector 8; segment base 7A00
    // is shifted by one hex digit to 7A000 in sector 9. The record at 7FFF8 ends at 80007: it is
    // refused, yet its first byte has already marked sector 10.
    const Case cases[] = {
        {"a record inside sector 0", 2, {dataRecord(0x0100, sixteen)}, true, {0}, {}},
        {"a record that runs into the next sector", 2, {dataRecord(0xFFF8, sixteen)}, true, {0, 1}, {}},
        {"the base of a linear address record", 2, {linearBase(0x0007), dataRecord(0x8000, sixteen)}, true, {8}, {}},
        {"the base of a segment address record",
         2,
         {record(0, 0x02, {0x7A, 0x00}), dataRecord(0, sixteen)},
         true,
         {9},
         {}},
        {"identity, signature information, start and end records mark nothing",
         2,
         {record(0, 0xCC, {1}), record(0x0010, 0xCC, {2}), record(0, 0x03, {0, 0, 0, 0}), record(0, 0x05, {0, 0, 0, 0}),
          test::kEndRecord},
         true,
         {},
         {}},
        {"a record at 80000 is out of range", 2, {linearBase(0x0008), dataRecord(0, sixteen)}, false, {}, {}},
        {"a record whose end passes 80000 is out of range",
         2,
         {linearBase(0x0007), dataRecord(0xFFF8, sixteen)},
         false,
         {10},
         {}},
        {"variant 3, both tables",
         3,
         {linearBase(0xA000), dataRecord(0x4000, sixteen), linearBase(0xA080), dataRecord(0, sixteen)},
         true,
         {1},
         {0}},
        {"variant 3, between the tables", 3, {linearBase(0xA020), dataRecord(0, sixteen)}, false, {}, {}},
        {"variant 3, past the second table", 3, {linearBase(0xA0BF), dataRecord(0xC000, sixteen)}, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gProtocolVariant = static_cast<ProtocolVariant>(c.variant);
        // An address record's base applies to the lines after it, so without this a case would
        // start from the base of the one before.
        gH86BaseAddress = 0;
        ClearSectorMarks(TestLink());
        // The call stands left of the && in the loop, so later lines are still noted after one was
        // out of range, and a single refusal keeps the result false.
        bool inRange = true;
        for (const std::string& line : c.lines)
            inRange = NoteSectorOfRecord(line) && inRange;
        EXPECT_EQ(inRange, c.inRange);
        EXPECT_EQ(marked(gSectorMarks.used1), c.first);
        EXPECT_EQ(marked(gSectorMarks.used2), c.second);
    }
}

TEST_F(SectorMarkTest, HardwareTestShowsTheBytesBehindTheEcho)
{
    const std::string echo = "RAMCHECK!";
    // Builds the echo of 9 bytes, then the values 1 to extra, then a closing '#'.
    const auto answer = [&](std::size_t extra) {
        ByteArray bytes = StringToBytes(echo);
        for (std::size_t i = 0; i < extra; ++i)
            bytes.push_back(static_cast<std::uint8_t>(i + 1));
        bytes.push_back('#');
        return bytes;
    };
    struct Case {
        std::uint8_t variant;
        std::size_t extra;
        std::size_t shown;
    };
    // The limit is 7 bytes for variants 1 and 2 and 9 for variant 3, or fewer when the answer ends
    // sooner. With 3 extra bytes variant 3 shows 4, because the '#' counts too; with none, the '#'
    // alone is left.
    for (const Case c : {Case{2, 10, 7}, Case{1, 10, 7}, Case{3, 10, 9}, Case{3, 3, 4}, Case{2, 0, 1}}) {
        SCOPED_TRACE("variant " + std::to_string(c.variant) + ", " + std::to_string(c.extra) + " bytes");
        gProtocolVariant = static_cast<ProtocolVariant>(c.variant);
        const ByteArray a = answer(c.extra);
        const ByteArray shown = HardwareTestResultBytes(TestLink(), a, "RAMCHECK");
        EXPECT_EQ(shown, ByteArray(a.begin() + 9, a.begin() + 9 + static_cast<std::ptrdiff_t>(c.shown)));
    }
    EXPECT_TRUE(HardwareTestResultBytes(TestLink(), StringToBytes("RAMCHECK"), "RAMCHECK").empty())
        << "an answer no longer than the echo";
}

} // namespace
} // namespace plclink::test
