#include "plclink/link/base/BitOps.h"
#include "plclink/link/base/TextHelpers.h"

#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <cmath>
#include <limits>

namespace plclink {
namespace {

TEST(TextHelpers, Padding)
{
    EXPECT_EQ(PadLeftZeros(" 7", 2), "07");
    EXPECT_EQ(PadLeftZeros("123", 2), "123");
    EXPECT_EQ(PadLeftZeros(" 5 ", 4), "0005");
    EXPECT_EQ(PadRightSpaces("ab", 4), "ab  ");
    EXPECT_EQ(PadRightSpaces("abcdef", 4), "abcdef");
    EXPECT_EQ(PadRightSpaces("\u00E4", 2), "\u00E4 ");
}

TEST(TextHelpers, TrimAndStripNulsTrimsBeforeStripping)
{
    EXPECT_EQ(TrimAndStripNuls(std::string("ABC  \0\0\0", 8)), "ABC  ");
    EXPECT_EQ(TrimAndStripNuls(std::string("  A\0B  ", 7)), "AB");
    EXPECT_EQ(TrimAndStripNuls(""), "");
}

TEST(TextHelpers, CharacterClasses)
{
    EXPECT_TRUE(IsAlphanumericCode('a'));
    EXPECT_TRUE(IsAlphanumericCode('Z'));
    EXPECT_TRUE(IsAlphanumericCode('0'));
    EXPECT_FALSE(IsAlphanumericCode('_'));
    EXPECT_FALSE(IsAlphanumericCode(0xC4));
    EXPECT_TRUE(IsDigitsAndDots(""));
    EXPECT_TRUE(IsDigitsAndDots("2.3.10"));
    EXPECT_FALSE(IsDigitsAndDots("2.3a"));
}

TEST(TextHelpers, PositionsCountCharactersNotBytes)
{
    EXPECT_EQ(CharCount("a\u00E4\u20AC"), 3u);
    EXPECT_EQ(MidChars("a\u00E4\u20ACb", 2, 2), "\u00E4\u20AC");
    EXPECT_EQ(MidChars("abc", 3, 10), "c");
    EXPECT_EQ(MidChars("abc", 4, 1), "");
}

// Both rules upper-case a to z; only Latin1 changes the accented small letters, and neither
// touches a character beyond them.
TEST(TextHelpers, UpperCaseRules)
{
    struct Case {
        const char* text;
        const char* ascii;
        const char* latin1;
    };
    const Case cases[] = {
        {"/f=app.h86", "/F=APP.H86", "/F=APP.H86"},
        {"file.Csv", "FILE.CSV", "FILE.CSV"},
        {"\u00E4pp.h86", "\u00E4PP.H86", "\u00C4PP.H86"},                   // \u00E4 -> \u00C4
        {"\u00E0\u00FE", "\u00E0\u00FE", "\u00C0\u00DE"},                   // the first and the last that change
        {"\u00F7\u00FF\u00DF", "\u00F7\u00FF\u00DF", "\u00F7\u00FF\u00DF"}, // division sign; no capital in the range
        {"\u00C4\u00C9", "\u00C4\u00C9", "\u00C4\u00C9"},                   // capitals stay
        {"\u0434\u20AC", "\u0434\u20AC", "\u0434\u20AC"},                   // Cyrillic and the euro sign stay
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UpperCase(c.text), c.ascii) << c.text;
        EXPECT_EQ(UpperCase(c.text, CaseRule::Ascii), c.ascii) << c.text;
        EXPECT_EQ(UpperCase(c.text, CaseRule::Latin1), c.latin1) << c.text;
    }
}

TEST(TextHelpers, EndsWithIgnoringCase)
{
    struct Case {
        const char* text;
        const char* tail;
        bool ends;
    };
    const Case cases[] = {
        {"app.h86", ".H86", true},    {"APP.H86", ".h86", true},      {"file.Csv", ".CSV", true},
        {"boot.PRG", ".prg", true},   {"\u00E4pp.bin", ".BIN", true}, {"app.bin.txt", ".BIN", false},
        {"bin", ".BIN", false},                                      // shorter than the tail
        {"x.lg", ".LG", true},        {"f\u00E4", "F\u00C4", false}, // beyond a to z only the same letter matches
        {"f\u00E4", "F\u00E4", true}, {"anything", "", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EndsWithIgnoringCase(c.text, c.tail), c.ends) << c.text << " " << c.tail;
}

// One case-blind compare and one lower-casing serve the file paths, the file dialog's patterns and
// the controller's file names; each did it byte by byte with the C library in the classic locale,
// and every name gives what that gave: a to z alone change, the bytes of UTF-8 and of Latin-1 letters
// stay as they are.
TEST(TextHelpers, CaseBlindCompareAndLowerCaseKeepWhatTheirCallersDid)
{
    const auto oldLower = [](std::string text) {
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    const char* names[] = {
        "App.H86",
        "app.h86",
        "APP.H86",
        "app.h8",
        "",
        "\u00E4pp.h86",
        "\u00C4PP.H86",
        "\u00C4pp.h86",
        "M\u00FCller",
        "m\u00FCLLER",
        "M\u00DCLLER",
        "\xE4pp.h86",
        "\xC4PP.H86",
        "\xC4pp.h86",
        "\u0434\u0430\u0442\u0430.csv",
        "\u0414\u0410\u0422\u0410.CSV",
        "[]^_`{|}@.BIN",
        "{}@.bin",
    };
    for (const char* name : names) {
        EXPECT_EQ(LowerCase(name), oldLower(name)) << name;
        for (const char* other : names)
            EXPECT_EQ(SameIgnoringCase(name, other), oldLower(name) == oldLower(other)) << name << " " << other;
    }
    EXPECT_TRUE(SameIgnoringCase("\u00E4pp.H86", "\u00E4PP.h86"));
    EXPECT_FALSE(SameIgnoringCase("\u00E4pp.h86", "\u00C4pp.h86"));
    EXPECT_FALSE(SameIgnoringCase("[]^_", "{}~\x7F"));
    EXPECT_EQ(LowerCase("MyApp.H86"), "myapp.h86");
}

TEST(Shifts, ThirtyTwoBitPatterns)
{
    struct Case {
        std::int32_t value;
        int n;
        std::int32_t left, right;
    };
    const std::int32_t bit31 = std::bit_cast<std::int32_t>(0x80000000u);
    const Case cases[] = {
        {0x40000001, 1, std::bit_cast<std::int32_t>(0x80000002u), 0x20000000},
        {bit31, 31, 0, 1},
        {-1, 0, -1, -1},
        {-1, 32, 0, 0},
        {-1, -1, 0, 0},
        {1, 31, bit31, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " by " << c.n);
        EXPECT_EQ(ShiftLeft(c.value, c.n), c.left);
        EXPECT_EQ(ShiftRight(c.value, c.n), c.right);
    }
    EXPECT_EQ(PowerOfTwo(0), 1);
    EXPECT_EQ(PowerOfTwo(30), 0x40000000);
    EXPECT_EQ(PowerOfTwo(31), bit31);
    EXPECT_EQ(PowerOfTwo(32), 0);
    EXPECT_EQ(PowerOfTwo(-1), 0);
}

TEST(FloatCasts, PatternsRoundTripExceptNegativeNaN)
{
    EXPECT_EQ(SingleToLong(1.0f), 0x3F800000);
    EXPECT_EQ(LongToSingle(SingleToLong(0.1f)), 0.1f);
    EXPECT_EQ(SingleToLong(-0.0f), std::bit_cast<std::int32_t>(0x80000000u));
    EXPECT_TRUE(std::signbit(LongToSingle(std::bit_cast<std::int32_t>(0x80000000u))));
    EXPECT_EQ(LongToSingle(-1), 0.0f); // FF FF FF FF, erased flash
    EXPECT_EQ(LongToSingle(std::bit_cast<std::int32_t>(0xFFC00000u)), 0.0f);
    EXPECT_TRUE(std::isnan(LongToSingle(0x7FC00000)));
    EXPECT_EQ(LongToSingle(0x7F800000), std::numeric_limits<float>::infinity());
    EXPECT_EQ(LongToSingle(std::bit_cast<std::int32_t>(0xFF800000u)), -std::numeric_limits<float>::infinity());
}

} // namespace
} // namespace plclink
