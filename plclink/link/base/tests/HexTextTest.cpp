/*
 * Pins how hex text is read and written, including how differently the readers treat lower case,
 * overlong text and characters that are no digits. HexToByte, HexToDWord, AndWithHexMask and
 * ValHexOrDecimal take the caller's string and may rewrite it, so their cases use a named variable
 * and check the text afterwards as well as the value.
 */
#include "plclink/link/base/HexText.h"

#include <gtest/gtest.h>

namespace plclink {
namespace {

TEST(HexText, IsHexStringAcceptsUpperCaseDigitsOnly)
{
    EXPECT_TRUE(IsHexString(""));
    EXPECT_TRUE(IsHexString("09AF"));
    EXPECT_FALSE(IsHexString("09af"));
    EXPECT_FALSE(IsHexString("0G"));
    EXPECT_EQ(HexDigitValue('7'), 7);
    EXPECT_EQ(HexDigitValue('F'), 15);
    // A lower-case digit counts as 0, just like a character that is no digit.
    EXPECT_EQ(HexDigitValue('f'), 0);
    EXPECT_EQ(HexDigitValue('#'), 0);
}

TEST(HexText, HexToBytePadsTheCallersText)
{
    std::string one = "A";
    EXPECT_EQ(HexToByte(one), 0x0A);
    EXPECT_EQ(one, "0A");
    std::string none;
    EXPECT_EQ(HexToByte(none), 0);
    EXPECT_EQ(none, "00");
    std::string lower = "ff";
    EXPECT_EQ(HexToByte(lower), 0);
    std::string longer = "1FFF";
    // Only the first two digits are read.
    EXPECT_EQ(HexToByte(longer), 0x1F);
}

TEST(HexText, HexPairsToBytesReadsThePairsInTheirOrder)
{
    EXPECT_EQ(HexPairsToBytes("12345678"), (ByteArray{0x12, 0x34, 0x56, 0x78}));
    // The unpaired last digit is dropped.
    EXPECT_EQ(HexPairsToBytes("ABCDE"), (ByteArray{0xAB, 0xCD}));
    EXPECT_TRUE(HexPairsToBytes("").empty());
}

TEST(HexText, HexToLongQuirks)
{
    struct Case {
        const char* text;
        std::int32_t want;
    };
    // The prefix 0x is accepted but 0X makes the whole text 0. Of nine digits the first eight
    // count, and eight digits fill the sign bit, so FFFFFFFF is -1.
    const Case cases[] = {
        {"0x1f", 31},     {"0X1F", 0},
        {"H1F", 31},      {"&H1F", 31},
        {"XYZ", 0},       {"123456789", 0x12345678},
        {"FFFFFFFF", -1}, {"", 0},
        {"1F H", 0},      {"80000000", static_cast<std::int32_t>(0x80000000u)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(HexToLong(c.text), c.want);
    }
}

TEST(HexText, HexToDWordReadsPairsLenientlyAndRewritesTheText)
{
    struct Case {
        const char* text;
        double want;
        const char* after;
    };
    // The text is padded to eight digits and read pair by pair. A pair counts up to its first bad
    // character: 1Z gives 1, Z1 gives 0. Nine digits are left as they are, and the first eight
    // give the value.
    const Case cases[] = {
        {"&H1F", 31, "0000001F"},
        {"FFFFFFFF", 4294967295.0, "FFFFFFFF"},
        {"0xabcd", 0xABCD, "0000abcd"},
        {"1Z", 1, "0000001Z"},
        {"Z1", 0, "000000Z1"},
        {"123456789", 0x12345678, "123456789"},
        {"", 0, "00000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        EXPECT_EQ(HexToDWord(text), c.want);
        EXPECT_EQ(text, c.after);
    }
}

TEST(HexText, Formatters)
{
    EXPECT_EQ(FormatHex(-1, 4), "FFFF");
    EXPECT_EQ(FormatHex(5, 2), "05");
    // The width also cuts: only the lowest two digits stay.
    EXPECT_EQ(FormatHex(0x1FF, 2), "FF");
    EXPECT_EQ(FormatHex(0xABC, 8), "00000ABC");
    EXPECT_EQ(DWordToHex(0), "0");
    EXPECT_EQ(DWordToHex(4294967295.0), "FFFFFFFF");
    EXPECT_EQ(DWordToHex(0x00ABCDEF), "ABCDEF");
    EXPECT_EQ(DWordToHex(-1), "FFFFFFFF");
    // Values wrap at 2 to the power of 32, which leaves 16, hex 10.
    EXPECT_EQ(DWordToHex(4294967296.0 + 16), "10");
}

TEST(HexText, AndWithHexMask)
{
    std::string mask = " FF00 ";
    EXPECT_EQ(AndWithHexMask(0x12345678, mask), 0x5600);
    EXPECT_EQ(mask, "0000FF00");
    std::string lower = "ff";
    EXPECT_EQ(AndWithHexMask(0xFF, lower), 0);
    std::string longMask = "12FFFFFFFF";
    // An overlong mask counts from its right end; its first eight digits, 12FFFFFF, would give a
    // smaller result.
    EXPECT_EQ(AndWithHexMask(4294967295.0, longMask), 4294967295.0);
}

TEST(HexText, ValHexOrDecimal)
{
    struct Case {
        const char* text;
        double want;
        const char* after;
    };
    // Up to four digits are read as a signed 16-bit number: D000 is 53248 - 65536 = -12288, while
    // 10000 with five digits stays 65536. Blanks inside a decimal are skipped and reading stops at
    // the first other character, so " 1 2x" is 12.
    const Case cases[] = {
        {"HFFFF", -1, "&HFFFF"},      {"HD000", -12288, "&HD000"},
        {"H10000", 65536, "&H10000"}, {"HFFFFFFFF", -1, "&HFFFFFFFF"},
        {"H7F", 127, "&H7F"},         {"57600", 57600, "57600"},
        {" 1 2x", 12, " 1 2x"},       {"", 0, ""},
        {"-3.5", -3.5, "-3.5"},       {"abc", 0, "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        EXPECT_EQ(ValHexOrDecimal(text), c.want);
        EXPECT_EQ(text, c.after);
    }
}

} // namespace
} // namespace plclink
