// Decoding the log's entries into texts and colours, and the time text.
#include "plclink/diag/ErrorCodeTexts.h"
#include "plclink/diag/LogEntry.h"
#include "plclink/testing/FreshStateTest.h"

#include <gtest/gtest.h>

#include <locale>

namespace plclink {
namespace {

ByteArray entryBytes(int code, int sub, std::int32_t seconds, std::int16_t ms, std::uint32_t word1 = 0,
                     std::uint32_t word2 = 0)
{
    ByteArray b{static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(sub)};
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(seconds) >> (8 * i)));
    b.push_back(static_cast<std::uint8_t>(ms));
    b.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(ms) >> 8));
    for (const std::uint32_t w : {word1, word2})
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
    return b;
}

class LogEntryTest : public testing::FreshStateTest {
protected:
    LogEntryTest() { InitErrorCodeTexts(); }
};

TEST_F(LogEntryTest, EventsGiveTheirTextsLengthsAndColours)
{
    struct Case {
        int code, sub;
        std::uint32_t word1, word2;
        DecodedLogEntry want;
        int result;
    };
    const Case cases[] = {
        {128, 7, 0, 0, {"", "TEST =", " 7", "", "", kColourGreen, 8}, 1},
        {129, 5, 0xAB, 0x1000, {"", "Reset", "caused by Watchdog", "0xAB", "0x1000", kColourRed, 16}, 1},
        {129, 2, 0xAB, 0, {"", "Reset", "caused by Watchdog", "", "", kColourRed, 8}, 1},
        {129, 9, 0, 0, {"", "Reset", "", "", "", kColourBlack, 8}, 1},
        {130, 4, 0, 0, {"", "Runtime System", "has been loaded before", "", "", kColourBlue, 8}, 1},
        {130, 2, 0, 0, {"", "Download", " Application", "", "", kColourBlue, 8}, 1},
        {131, 0, 0, 0, {"", "InitProgram", "", "", "", kColourBlue, 8}, 1},
        {131, 3, 0, 0, {"", "InitProgram", "(Retain Init)", "", "", kColourBlue, 8}, 1},
        {131, 5, 0, 0, {"", "InitProgram", "(Retain First after Download)", "", "", kColourBlue, 8}, 1},
        {133, 2, 1, 0xFFFFFFFF, {"", "Application", " 2", "0x1", "0xFFFFFFFF", kColourBlack, 16}, 1},
        {136, 7, 0, 0, {"", "Memory Error:", "FLASH Application ", "", "", kColourRed, 8}, 1},
        {139, 1, 0, 0, {"", "", "Application Code changed", "", "", kColourBlue, 8}, 1},
        {144, 30, 0xFFFFFFFE, 0, {"", "Power", "Overvoltage", "-2", "", kColourPurple, 16}, 1},
        {144, 21, 0, 0, {"", "CAN1 Warning", "", "", "", kColourPurple, 8}, 1},
        {145, 1, 0x03001234, 0, {"", "12 34", "", "0x03001234", "", kColourRed, 16}, 1},
        {145, 2, 0x1, 0x2, {"", "Additional data of last/next error", "", "0x00000001", "0x00000002", kColourBlack, 16}, 1},
        {146, 0, 0xFF, 0, {"", "Error Reset", "", "0x000000FF", "", kColourBlue, 16}, 1},
        {147, 1, 0x12, 0, {"", "Safety State", "", "0x00000012", "", kColourRed, 16}, 1},
        {241, 6, 0xD0000000, 0x8, {"", "Trap 1:", "Memory Protection Null Address", "0xD0000000", "0x8", kColourRed, 16}, 1},
        {246, 99, 0, 0, {"", "Trap 6:", "System Call", "0x0", "0x0", kColourRed, 16}, 1},
        {0, 0, 0, 0, {"", "", "", "", "", kColourBlack, 8}, 2},
        {255, 1, 0, 0, {"", "", "", "", "", kColourBlack, 8}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + "/" + std::to_string(c.sub));
        DecodedLogEntry got;
        EXPECT_EQ(DecodeLogEntry(entryBytes(c.code, c.sub, 3725, 250, c.word1, c.word2), got), c.result);
        EXPECT_EQ(got.time, "1:02:05.250");
        EXPECT_EQ(got.event, c.want.event);
        EXPECT_EQ(got.detail, c.want.detail);
        EXPECT_EQ(got.data1, c.want.data1);
        EXPECT_EQ(got.data2, c.want.data2);
        EXPECT_EQ(got.colour, c.want.colour);
        EXPECT_EQ(got.length, c.want.length);
    }
}

TEST_F(LogEntryTest, TimeTextHasTwoDigitMinutesAndSecondsAndTheLocalesSeparator)
{
    EXPECT_EQ(FormatLogTime(0, 0), "0:00:00.000");
    EXPECT_EQ(FormatLogTime(3725, 250), "1:02:05.250");
    EXPECT_EQ(FormatLogTime(100 * 3600 + 59, 999), "100:00:59.999");

    struct CommaDecimals : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    const std::locale before = std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
    EXPECT_EQ(FormatLogTime(3725, 250), "1:02:05,250");
    std::locale::global(before);
}

} // namespace
} // namespace plclink
