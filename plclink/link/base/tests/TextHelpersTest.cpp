#include "plclink/link/base/BitOps.h"
#include "plclink/link/base/TextHelpers.h"

#include <gtest/gtest.h>

#include <bit>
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
