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

TEST(CommandValuesTest, SignedHexValuesReadZeroWhenTheRestIsNotHexadecimal)
{
    EXPECT_EQ(ReadSignedHexValue("300"), 0x300);
    EXPECT_EQ(ReadSignedHexValue("0X300"), 0x300);
    EXPECT_EQ(ReadSignedHexValue("&HFF01"), 0xFF01);
    EXPECT_EQ(ReadSignedHexValue("FFFFFFFF"), -1);
    EXPECT_EQ(ReadSignedHexValue("12G"), 0);
    EXPECT_EQ(ReadSignedHexValue(" 1"), 0);
}

TEST(CommandValuesTest, ConfigurationNumbersReadHAsHexadecimal)
{
    EXPECT_EQ(ReadConfigNumber16("H1"), 1);
    EXPECT_EQ(ReadConfigNumber16("H300"), 0x300);
    EXPECT_EQ(ReadConfigNumber16("HFFFF"), -1);
    EXPECT_EQ(ReadConfigNumber16("250"), 250);
    EXPECT_EQ(ReadConfigNumber32("57600"), 57600);
    EXPECT_EQ(ReadConfigNumber16("X"), 0);
}

} // namespace
