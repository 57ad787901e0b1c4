/*
 * Checks the file services' requests and answers as plain bytes, and the arithmetic that splits a
 * file into write requests and a long request into bulk pieces. The planning function returns only
 * counts and more flags; the header functions turn each of those into bytes, and the cases here
 * join the two to confirm the request lengths. gFileBlockSize is shared state that overrides the
 * limit of each variant, so a case that sets it must put it back to 0. Read answers are tested
 * against the size of the image buffer, since their counts come from the controller.
 */
#include "ServiceLayoutFixture.h"

#include "plclink/link/base/LinkState.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/services/FileServiceLayouts.h"
#include "plclink/link/services/MemoryImage.h"

#include <numeric>

namespace plclink {

// This and the comparison below stand outside the unnamed namespace because GoogleTest and
// std::vector find them by the type's own namespace, plclink.
static void PrintTo(const FileWriteBlock& b, std::ostream* os) { *os << "{" << b.count << (b.more ? ", more}" : "}"); }
static bool operator==(const FileWriteBlock& a, const FileWriteBlock& b)
{
    return a.count == b.count && a.more == b.more;
}

namespace {

using FileLayoutTest = test::ServiceLayoutTest;

TEST_F(FileLayoutTest, NameFieldsAndTheRequestsThatCarryThem)
{
    // The length word counts the closing 0, so "LOG" has length 4 and an empty name 1.
    EXPECT_EQ(FileNameField("LOG"), (ByteArray{4, 0, 'L', 'O', 'G', 0}));
    EXPECT_EQ(FileNameField(""), (ByteArray{1, 0, 0}));
    EXPECT_EQ(FileNameField("Ä"), (ByteArray{2, 0, 0xC4, 0})); // one ANSI byte a character
    EXPECT_EQ(FileNameRequest(fsReadInfo, "A"), (ByteArray{52, 0, 2, 0, 'A', 0}));
    EXPECT_EQ(FileNameRequest(fsReadStart, "A"), (ByteArray{49, 0, 2, 0, 'A', 0}));
    EXPECT_EQ(FileDirectoryRequest(), (ByteArray{72, 0, 0, 0, 0}));
    // This request carries no length word: the name follows the code directly and is closed by
    // five 0 bytes.
    EXPECT_EQ(FileTransferDoneRequest("AB"), (ByteArray{67, 'A', 'B', 0, 0, 0, 0, 0}));
}

TEST_F(FileLayoutTest, FileSizeIsRoundedUpToTheSignatureWord)
{
    // The size is the three bytes from byte 2, low byte first: 0x030201 = 197121. The C167 rounds
    // up to an even number, 197122, and the Tricore to a multiple of 4, 197124.
    const ByteArray answer{0, 0, 0x01, 0x02, 0x03};
    EXPECT_EQ(FileSizeOf(pvC167, answer), 197122.0);
    EXPECT_EQ(FileSizeOf(pvTricore, answer), 197124.0);
    // A fourth size byte is ignored, so 0x99 does not change the 16; with fewer than three there
    // is no size.
    EXPECT_EQ(FileSizeOf(pvTricore, ByteArray{0, 0, 0x10, 0, 0, 0x99}), 16.0);
    EXPECT_FALSE(FileSizeOf(pvTricore, ByteArray{0, 0, 1, 2}));
}

TEST_F(FileLayoutTest, ReadBlocksAreBelievedOnlyAsFarAsTheyFit)
{
    // The limit for stored bytes plus the new block; filling it exactly is allowed, one byte more
    // is not.
    const std::uint32_t image = ImageBufferSize(maRuntimeSystem);
    struct Case {
        const char* name;
        ByteArray answer;
        std::uint32_t stored;
        std::optional<ByteArray> data;
        bool more;
    };
    // Bytes 2-3 tell whether more follows, bytes 4-5 give the count and data starts at byte 6. A
    // count larger than the bytes present refuses the block instead of being cut to fit, since a
    // shortened block would leave a hole in the file. Even a block of 0 bytes is refused when the
    // stored total is already past the buffer.
    const Case cases[] = {
        {"last block", {0, 0, 0, 0, 2, 0, 0xA1, 0xA2}, 0, ByteArray{0xA1, 0xA2}, false},
        {"more follow", {0, 0, 1, 0, 1, 0, 0xA1}, 100, ByteArray{0xA1}, true},
        {"empty file", {0, 0, 0, 0, 0, 0}, 0, ByteArray{}, false},
        {"bytes after the count are not data", {0, 0, 0, 0, 1, 0, 0xA1, 0xA2}, 0, ByteArray{0xA1}, false},
        {"fills the buffer", {0, 0, 0, 0, 1, 0, 0xA1}, image - 1, ByteArray{0xA1}, false},
        {"count past the answer", {0, 0, 0, 0, 3, 0, 0xA1, 0xA2}, 0, std::nullopt, false},
        {"count of 65535", {0, 0, 1, 0, 0xFF, 0xFF, 0xA1}, 0, std::nullopt, false},
        {"runs past the buffer", {0, 0, 0, 0, 2, 0, 0xA1, 0xA2}, image - 1, std::nullopt, false},
        {"total past the buffer", {0, 0, 0, 0, 0, 0}, image + 1, std::nullopt, false},
        {"no count", {0, 0, 0, 0, 0}, 0, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto block = FileReadBlockOf(c.answer, c.stored);
        // Both must agree before either is read: a refused block has no data to compare.
        ASSERT_EQ(block.has_value(), c.data.has_value());
        if (!block)
            continue;
        EXPECT_EQ(ByteArray(block->data.begin(), block->data.end()), *c.data);
        EXPECT_EQ(block->more, c.more);
    }
}

TEST_F(FileLayoutTest, WriteBlockLimitPerVariantUnlessSet)
{
    for (const auto& [v, limit] : {std::pair{1, 5000}, {2, 5000}, {3, 1000}}) {
        variant(static_cast<std::int16_t>(v));
        EXPECT_EQ(FileWriteBlockLimit(gProtocolVariant), limit);
        gFileBlockSize = 300;
        EXPECT_EQ(FileWriteBlockLimit(gProtocolVariant), 300);
        // 0 means "not set". Left at 300, it would hide the next variant's own limit.
        gFileBlockSize = 0;
    }
}

TEST_F(FileLayoutTest, WritePlansFillEveryRequestButTheLastToTheLimit)
{
    struct Case {
        const char* name;
        std::uint32_t length;
        std::string fileName;
        std::int32_t limit;
        std::vector<FileWriteBlock> blocks;
    };
    // The first header is 4 bytes, the name's length word and the name with its 0: 17 bytes for
    // ten characters, leaving 1000 - 17 = 983. Later headers are 4 bytes, leaving 996, and 2000 -
    // 983 - 996 = 21 remain. An empty file still gets one request, even when the limit is below
    // the header's length.
    const Case cases[] = {
        {"2000 bytes, 10-character name, variant 3", 2000, "ABCDEFGHIJ", 1000, {{983, true}, {996, true}, {21, false}}},
        {"fits the first request", 983, "ABCDEFGHIJ", 1000, {{983, false}}},
        {"one byte more", 984, "ABCDEFGHIJ", 1000, {{983, true}, {1, false}}},
        {"fills the second exactly", 983 + 996, "ABCDEFGHIJ", 1000, {{983, true}, {996, false}}},
        {"empty file", 0, "E", 300, {{0, false}}},
        {"block size 300", 700, "F", 300, {{292, true}, {296, true}, {112, false}}},
        {"empty file with no room", 0, "LONGNAME", 8, {{0, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto plan = PlanFileWrite(c.length, c.fileName, c.limit);
        ASSERT_TRUE(plan);
        EXPECT_EQ(*plan, c.blocks);
        // Every request but the last is exactly the limit long.
        for (std::size_t i = 0; i + 1 < plan->size(); ++i) {
            // The first request carries the name and later ones do not, so the header function
            // depends on the position.
            const FileWriteBlock& b = (*plan)[i];
            const ByteArray header = i == 0 ? FileWriteStartHeader(b, c.fileName) : FileWriteContHeader(b);
            EXPECT_EQ(header.size() + b.count, static_cast<std::size_t>(c.limit)) << i;
        }
    }
    // A limit that leaves no room for data would never end; counts must fit their 16-bit word.
    EXPECT_FALSE(PlanFileWrite(10, "LONGNAME", 15));
    EXPECT_FALSE(PlanFileWrite(10, "A", 4));
    EXPECT_FALSE(PlanFileWrite(10, "A", -1));
    // Here the first block would hold 70000 - 8 = 69992 bytes, more than a 16-bit count can tell.
    EXPECT_FALSE(PlanFileWrite(70000, "A", 70000));
    // The header for "A" is 8 bytes, so the first count is exactly 65535, the largest that fits.
    EXPECT_TRUE(PlanFileWrite(70000, "A", 65535 + 8));
}

TEST_F(FileLayoutTest, WriteHeaders)
{
    // 983 = 0x03D7 is sent as 0xD7, 0x03 in bytes 2-3, ahead of the name's length.
    EXPECT_EQ(FileWriteStartHeader({983, true}, "AB"), (ByteArray{47, 1, 0xD7, 0x03, 3, 0, 'A', 'B', 0}));
    EXPECT_EQ(FileWriteStartHeader({0, false}, "AB"), (ByteArray{47, 0, 0, 0, 3, 0, 'A', 'B', 0}));
    EXPECT_EQ(FileWriteContHeader({21, false}), (ByteArray{48, 0, 21, 0}));
    EXPECT_EQ(FileWriteContHeader({996, true}), (ByteArray{48, 1, 0xE4, 0x03}));
}

TEST_F(FileLayoutTest, BulkPiecesAnnounceWhatIsStillToSend)
{
    // Each piece is offset, size and the bytes left including itself: 300, then 300 - 128 = 172,
    // then 44. The last piece therefore announces its own size, and no empty piece follows a
    // multiple of 128.
    EXPECT_EQ(BulkPieces(300), (std::vector<BulkPiece>{{0, 128, 300}, {128, 128, 172}, {256, 44, 44}}));
    EXPECT_EQ(BulkPieces(128), (std::vector<BulkPiece>{{0, 128, 128}}));
    EXPECT_EQ(BulkPieces(129), (std::vector<BulkPiece>{{0, 128, 129}, {128, 1, 1}}));
    EXPECT_EQ(BulkPieces(1), (std::vector<BulkPiece>{{0, 1, 1}}));
    EXPECT_TRUE(BulkPieces(0).empty());
}

} // namespace
} // namespace plclink
