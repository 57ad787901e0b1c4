// The program stream on a sink that keeps what it is given, and the CRC words it compares, with no
// controller and no window: the blocks, their numbers, the waits and announced size they carry, the
// service code in front and the CRC behind.
#include "plclink/image/transfer/CrcWord.h"
#include "plclink/image/transfer/ProgramStream.h"
#include "plclink/testing/FreshStateTest.h"

#include "plclink/link/base/HexText.h"
#include "sim/controller/services/Signature.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace plclink {
namespace {

struct SentBlock {
    std::uint16_t number;
    ByteArray bytes;
    bool last;
    SendOptions options;
};

class RecordingSink final : public BlockSink {
public:
    std::vector<SentBlock> blocks;
    bool refuse = false;

    bool send(std::uint16_t blockNo, ByteView block, bool last, const SendOptions& options) override
    {
        blocks.push_back({blockNo, ByteArray(block.begin(), block.end()), last, options});
        return !refuse;
    }
};

ByteArray countingBytes(std::size_t count)
{
    ByteArray bytes(count);
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{7});
    return bytes;
}

// The CRC word as the controller computes it over the stream's bytes.
ByteArray crcWordOf(const ByteArray& stream, std::size_t wordSize)
{
    const std::uint32_t crc = sim::controller::signatureOf(stream, static_cast<int>(wordSize));
    ByteArray word;
    for (std::size_t i = 0; i < wordSize; ++i)
        word.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
    return word;
}

class ProgramStreamTest : public test::FreshStateTest {
protected:
    bool stream(const ByteArray& bytes, bool runtime, StreamCrcCheck check = {})
    {
        ProgramStream program(InstalledFeedback(), sink, runtime, kAnnounced, check, wordSize);
        for (const std::uint8_t b : bytes)
            if (!program.take(b))
                return false;
        return program.finish();
    }
    ByteArray joined() const
    {
        ByteArray all;
        for (const SentBlock& b : sink.blocks)
            all.insert(all.end(), b.bytes.begin(), b.bytes.end());
        return all;
    }

    static constexpr std::uint32_t kAnnounced = 4321;
    RecordingSink sink;
    std::size_t wordSize = 2;
};

TEST_F(ProgramStreamTest, BlocksOf128CarryTheirNumberWaitAndTheAnnouncedSize)
{
    struct Case {
        const char* name;
        std::uint8_t wordSize;
        std::size_t length;
        std::vector<std::size_t> sizes;
        std::vector<ReplyWait> waits;
    };
    const Case cases[] = {
        {"the CRC behind the last block", 2, 298, {128, 128, 44}, {ReplyWait::Long, ReplyWait::Long, ReplyWait::Short}},
        // The block without room for the CRC and the CRC's own block go in one call: its wait is
        // that of the block the call began with.
        {"the CRC alone in one more", 2, 256, {128, 128, 2}, {ReplyWait::Long, ReplyWait::Long, ReplyWait::Long}},
        {"a word of four bytes alone in one more",
         4,
         381,
         {128, 128, 125, 4},
         {ReplyWait::Long, ReplyWait::Long, ReplyWait::Short, ReplyWait::Short}},
        {"one block", 2, 10, {12}, {ReplyWait::Long}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink.blocks.clear();
        wordSize = c.wordSize;
        const ByteArray program = countingBytes(c.length);
        ASSERT_TRUE(stream(program, false));
        ASSERT_EQ(sink.blocks.size(), c.sizes.size());
        for (std::size_t i = 0; i < sink.blocks.size(); ++i) {
            SCOPED_TRACE(i);
            const SentBlock& block = sink.blocks[i];
            EXPECT_EQ(block.number, i + 1);
            EXPECT_EQ(block.bytes.size(), c.sizes[i]);
            EXPECT_EQ(block.last, i + 1 == sink.blocks.size());
            EXPECT_EQ(block.options.wait, c.waits[i]);
            EXPECT_EQ(block.options.transferSize, kAnnounced);
        }
        // The service code in place of the first byte, the CRC of what went behind it all.
        ByteArray expected = program;
        expected[0] = 100;
        const ByteArray crc = crcWordOf(expected, c.wordSize);
        expected.insert(expected.end(), crc.begin(), crc.end());
        EXPECT_EQ(joined(), expected);
    }
}

TEST_F(ProgramStreamTest, ARuntimeSystemGoesWholeBehindItsPrefixWhichTheCrcLeavesOut)
{
    const ByteArray runtime = countingBytes(200);
    ASSERT_TRUE(stream(runtime, true));
    ASSERT_EQ(sink.blocks.size(), 2u);
    EXPECT_EQ(sink.blocks[0].bytes.size(), 128u);
    ByteArray expected{100, 0};
    expected.insert(expected.end(), runtime.begin(), runtime.end());
    const ByteArray crc = crcWordOf(runtime, 2);
    expected.insert(expected.end(), crc.begin(), crc.end());
    EXPECT_EQ(joined(), expected);
}

TEST_F(ProgramStreamTest, AStreamWhoseCrcIsNotTheFilesFailsOnlyWhenChecked)
{
    ByteArray sent = countingBytes(150);
    sent[0] = 100;
    const ByteArray crc = crcWordOf(sent, 2);
    const std::uint32_t right = crc[0] | std::uint32_t{crc[1]} << 8;
    struct Case {
        const char* name;
        StreamCrcCheck check;
        bool done;
    };
    const Case cases[] = {
        {"the file's CRC", {true, right}, true},
        {"another CRC", {true, right ^ 1}, false},
        {"a file without a readable CRC", {true, std::nullopt}, false},
        {"unchecked", {false, right ^ 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink.blocks.clear();
        EXPECT_EQ(stream(countingBytes(150), false, c.check), c.done);
        EXPECT_EQ(sink.blocks.size(), 2u) << "every block goes, the CRC's too";
    }
}

TEST_F(ProgramStreamTest, AFailedBlockEndsTheStream)
{
    sink.refuse = true;
    EXPECT_FALSE(stream(countingBytes(600), false));
    EXPECT_EQ(sink.blocks.size(), 1u);
}

TEST(CrcWord, DigitsBecomeNumbersOnlyAsAWholeWord)
{
    struct Case {
        std::uint8_t wordSize;
        const char* digits;
        std::optional<std::uint32_t> bytes;  // least significant first
        std::optional<std::uint32_t> number; // most significant first
    };
    const Case cases[] = {
        {2, "34A2", 0xA234, 0x34A2},
        {2, "34a2", 0xA234, 0x34A2},
        {4, "78563412", 0x12345678, 0x78563412},
        {4, "FFFFFFFF", 0xFFFFFFFF, 0xFFFFFFFF},
        {2, "", std::nullopt, std::nullopt},
        {2, "34A", std::nullopt, std::nullopt},
        {2, "34A2BB", std::nullopt, std::nullopt},
        {4, "34A2", std::nullopt, std::nullopt},
        {2, "3XA2", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.digits);
        EXPECT_EQ(CrcOfByteDigits(c.digits, c.wordSize), c.bytes);
        EXPECT_EQ(CrcOfNumberDigits(c.digits, c.wordSize), c.number);
    }
    EXPECT_EQ(CrcWordOf(0x12345678, 2), 0x5678u);
    EXPECT_EQ(CrcWordOf(-1, 2), 0xFFFFu);
    EXPECT_EQ(CrcWordOf(-1, 4), 0xFFFFFFFFu);
}

// Upload and Verify take a CRC as the download does, by its number: on every text the file readers
// and the controller's replies make (the upper-case digits of W bytes) that is the text compare;
// digits of another case are the same number, and a text that is no CRC word agrees with nothing.
TEST(CrcWord, TextsOfOneCrcAgreeAsTheirTextsDo)
{
    const std::uint32_t values[] = {0, 1, 0x1200, 0x00001234, 0x12340000, 0x00FF00FF, 0xFFFFFFFF};
    for (const std::uint8_t wordSize : {std::uint8_t{2}, std::uint8_t{4}}) {
        std::vector<std::string> texts;
        for (const std::uint32_t value : values) {
            ByteArray bytes = DWordToBytes(value);
            bytes.resize(wordSize);
            texts.push_back(BytesToHexString(bytes));
        }
        for (const std::string& digits : texts)
            for (const std::string& other : texts) {
                SCOPED_TRACE(digits + " " + other);
                EXPECT_EQ(SameCrcOfByteDigits(digits, other, wordSize), digits == other);
            }
    }
    struct Case {
        const char* digits;
        const char* other;
        bool same;
    };
    const Case cases[] = {
        {"00AB12CD", "00ab12cd", true},
        {"00AB12CD", "00Ab12cD", true},
        {"00AB12CD", "AB12CD", false},
        {"AB12CD", "AB12CD", false},
        {"", "", false},
        {"00AB12CD", "00AB12CDEE", false},
        {"00AB12CD", "", false},
        {"0XAB12CD", "0XAB12CD", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.digits) + " " + c.other);
        EXPECT_EQ(SameCrcOfByteDigits(c.digits, c.other, 4), c.same);
        EXPECT_EQ(SameCrcOfByteDigits(c.other, c.digits, 4), c.same);
    }
}

} // namespace
} // namespace plclink
