/*
 * Checks how the text of a command's value becomes a number: a lenient decimal reader, integer
 * readers that hold a value inside their width, and a hexadecimal reader that accepts several
 * prefixes. Each row is one text and the number it must give.
 */
#include "plclink/app/commands/CommandValues.h"

#include <gtest/gtest.h>

namespace {

using namespace plclink;

TEST(CommandValuesTest, DecimalNumbersSkipBlanksRoundHalfToEvenAndStopAtTheFirstStrangeCharacter)
{
    struct Case {
        const char* text;
        double want;
    };
    // Ties go to the even neighbour, so "2.5" gives 2 and "3.5" gives 4, while "2.51" is past the
    // tie and gives 3. "1.5.5" is read as 1.5 up to its second point and rounds to 2.
    for (const Case& c : {Case{"2.5", 2},
                          {"3.5", 4},
                          {"-2.5", -2},
                          {"2.51", 3},
                          {" 1 2", 12},
                          {"\t7", 7},
                          {"1E2", 100},
                          {"1e2", 100},
                          {"12AB", 12},
                          {"AB12", 0},
                          {"", 0},
                          {"-", 0},
                          {"+5", 5},
                          {"&H10", 0},
                          {"1.5.5", 2}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ReadDecimalNumber(c.text), c.want);
    }
}

TEST(CommandValuesTest, NumbersBeyondTheirWidthAreHeldAtItsLimits)
{
    EXPECT_EQ(ReadNumber16("40000"), 32767);
    EXPECT_EQ(ReadNumber16("-40000"), -32768);
    // Eight bits are unsigned here, sixteen signed.
    EXPECT_EQ(ReadNumber8("300"), 255);
    EXPECT_EQ(ReadNumber8("-1"), 0);
    EXPECT_EQ(ReadNumber32("115200"), 115200);
    EXPECT_EQ(ReadNumber32("1E12"), 2147483647);
}

TEST(CommandValuesTest, HexValuesIgnoreHAndAmpersandDropALeadingZeroXAndKeepEightDigits)
{
    struct Case {
        const char* text;
        double want;
    };
    // Of nine digits the last is dropped, not the first.
    for (const Case& c : {Case{"80000", 0x80000},
                          {"H80000", 0x80000},
                          {"0x80000", 0x80000},
                          {"0X80000", 0x80000},
                          {"&H90000", 0x90000},
                          {"123456789", 0x12345678},
                          {"FFFFFFFF", 0xFFFFFFFF},
                          {"", 0}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ReadHexValue(c.text), c.want);
    }
}

} // namespace
