/*
 * These tests cover the conversions between a raw 32-bit word, a typed number and its text. A type
 * name becomes a TValType, which selects the default format and decides how a word is normalised,
 * read as a double or built from one. Reading multiplies by the multiplier and writing divides by
 * it. The limits matter most: what happens to NaN, infinity, values too wide for the type and
 * unknown types.
 */
#include "qel/model/ValueType.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qel {
namespace {

TEST(StrToValType, MatchesExactNamesAfterTrimming)
{
    EXPECT_EQ(StrToValType("BOOL"), vtBool);
    EXPECT_EQ(StrToValType("INT8"), vtInt8);
    EXPECT_EQ(StrToValType("INT16"), vtInt16);
    EXPECT_EQ(StrToValType("INT32"), vtInt32);
    EXPECT_EQ(StrToValType("UINT8"), vtUInt8);
    EXPECT_EQ(StrToValType("UINT16"), vtUInt16);
    EXPECT_EQ(StrToValType("UINT32"), vtUInt32);
    // Blanks, tabs and line ends around the name are dropped, but case counts, and a blank inside
    // the name is not removed.
    EXPECT_EQ(StrToValType("  FLOAT\t\r\n"), vtFloat);
    EXPECT_EQ(StrToValType("float"), vtUnknown);
    EXPECT_EQ(StrToValType("Float"), vtUnknown);
    EXPECT_EQ(StrToValType(""), vtUnknown);
    EXPECT_EQ(StrToValType("INT 8"), vtUnknown);
}

TEST(GetValTypeFormat, FormatByTypeAndDecimals)
{
    // Decimals matter to FLOAT alone; the integer types and BOOL ignore them.
    EXPECT_EQ(GetValTypeFormat(vtInt32, 4), "%d");
    EXPECT_EQ(GetValTypeFormat(vtInt8, 0), "%d");
    EXPECT_EQ(GetValTypeFormat(vtBool, 3), "%u");
    EXPECT_EQ(GetValTypeFormat(vtUInt32, 0), "%u");
    EXPECT_EQ(GetValTypeFormat(vtFloat, 0), "%.0f");
    EXPECT_EQ(GetValTypeFormat(vtFloat, 2), "%.2f");
    // Decimals are held between 0 and 5, so 9 gives five places and -3 gives none.
    EXPECT_EQ(GetValTypeFormat(vtFloat, 9), "%.5f");
    EXPECT_EQ(GetValTypeFormat(vtFloat, -3), "%.0f");
    EXPECT_EQ(GetValTypeFormat(vtUnknown, 2), "");
    EXPECT_EQ(GetValTypeFormat(static_cast<TValType>(42), 2), "");
}

TEST(ValueToText, NormalisesInPlaceAndFormats)
{
    struct Case {
        TValType type;
        std::uint32_t in;
        const char* format;
        std::uint32_t stored;
        const char* text;
    };
    // Narrow types keep their low bits and fill the rest of the word by sign: 0x17F as INT8 keeps
    // 0x7F, or 127, while 0xFF becomes 0xFFFFFFFF, or -1. BOOL turns 7 into 1. An unknown type
    // leaves the word as it was and gives no text, even with a usable format.
    const Case cases[] = {
        {vtInt8, 0xFF, "%d", 0xFFFFFFFF, "-1"},
        {vtInt8, 0x17F, "%d", 0x7F, "127"},
        {vtUInt8, 0x1FF, "%u", 0xFF, "255"},
        {vtInt16, 0x8000, "%d", 0xFFFF8000, "-32768"},
        {vtUInt16, 0x12345678, "%u", 0x5678, "22136"},
        {vtInt32, 0xFFFFFFFE, "%d", 0xFFFFFFFE, "-2"},
        {vtUInt32, 0xFFFFFFFF, "%u", 0xFFFFFFFF, "4294967295"},
        {vtBool, 7, "%u", 1, "1"},
        {vtBool, 0, "%u", 0, "0"},
        {vtFloat, 0x3FC00000, "%.2f", 0x3FC00000, "1.50"}, // 1.5
        {vtInt8, 0xFF, "", 0xFFFFFFFF, ""},                // normalised even without a format
        {vtUnknown, 0x1234, "%u", 0x1234, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " in 0x" << std::hex << c.in);
        // ValueToText writes the normalised word back through its argument, so the row's input is
        // copied first.
        std::uint32_t value = c.in;
        EXPECT_EQ(ValueToText(c.type, value, c.format), c.text);
        EXPECT_EQ(value, c.stored);
    }
}

TEST(ValueToText, FormatOfAnotherTypeStaysDefined)
{
    std::uint32_t value = 0x3FC00000; // 1.5 under an integer format rounds to 2
    EXPECT_EQ(ValueToText(vtFloat, value, "%d"), "2");
    value = 0xFFFFFFFF;
    EXPECT_EQ(ValueToText(vtInt32, value, "%.1f"), "-1.0");
    value = 0xFFFFFFFF;
    EXPECT_EQ(ValueToText(vtInt32, value, "%s"), "");
}

TEST(RawToDouble, ReadsByTypeAndScales)
{
    EXPECT_DOUBLE_EQ(RawToDouble(vtInt8, 0xFFFFFFFF, 2.0), -2.0);
    EXPECT_DOUBLE_EQ(RawToDouble(vtUInt32, 0xFFFFFFFF, 1.0), 4294967295.0);
    // FLOAT words are reinterpreted as a single, not converted from an integer: the bits of 2.5
    // times 0.1 give 0.25.
    EXPECT_DOUBLE_EQ(RawToDouble(vtFloat, bitsFromFloat(2.5f), 0.1), 0.25);
    EXPECT_DOUBLE_EQ(RawToDouble(vtBool, 1, 3.0), 3.0);
    EXPECT_DOUBLE_EQ(RawToDouble(vtInt32, 0x80000000, 1.0), -2147483648.0);
    // An unknown type reads as 0 whatever the word holds.
    EXPECT_DOUBLE_EQ(RawToDouble(vtUnknown, 5, 1.0), 0.0);
}

TEST(DoubleToRaw, ConvertsByType)
{
    EXPECT_EQ(DoubleToRaw(vtUInt16, 50.0, 0.0), 50u); // multiplier 0 counts as 1
    // The value is divided by the multiplier, so 5.0 at 0.1 is sent as 50. This is the reverse of
    // RawToDouble.
    EXPECT_EQ(DoubleToRaw(vtUInt16, 5.0, 0.1), 50u);
    EXPECT_EQ(DoubleToRaw(vtBool, 0.0, 1.0), 0u);
    // BOOL is 1 for a quotient above zero and is not truncated first, or 0.01 would become 0.
    // Negative values give 0.
    EXPECT_EQ(DoubleToRaw(vtBool, 0.01, 1.0), 1u);
    EXPECT_EQ(DoubleToRaw(vtBool, -1.0, 1.0), 0u);
    EXPECT_EQ(DoubleToRaw(vtInt16, -1.0, 1.0), 0xFFFFFFFFu);
    // Truncation goes toward zero: -2.7 becomes -2, which is 0xFFFFFFFE.
    EXPECT_EQ(DoubleToRaw(vtInt32, -2.7, 1.0), 0xFFFFFFFEu);
    EXPECT_EQ(DoubleToRaw(vtInt32, 2.7, 1.0), 2u);
    EXPECT_EQ(DoubleToRaw(vtFloat, 1.5, 1.0), 0x3FC00000u);
    EXPECT_EQ(DoubleToRaw(vtUnknown, 5.0, 1.0), 0u);
}

// Integer types keep the low 32 bits of the truncated quotient whatever their width: a set-point
// out of the type's range is never replaced by the nearest one that fits.
TEST(DoubleToRaw, IntegerTypesKeepTheLow32BitsOfTheTruncatedQuotient)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        TValType type;
        double value;
        std::uint32_t raw;
    };
    // The quotient goes through a signed 64-bit integer and its low 32 bits are kept. So 2^32 + 5
    // gives 5, and -300 as INT8 gives 0xFFFFFED4, not -128. Beyond 64 bits it stops at the limits,
    // whose low halves are 0xFFFFFFFF at the top and 0 at the bottom. NaN gives 0.
    const Case cases[] = {
        {vtInt8, -2.7, 0xFFFFFFFE},
        {vtInt16, -2.7, 0xFFFFFFFE},
        {vtUInt8, -2.7, 0xFFFFFFFE},
        {vtUInt16, -2.7, 0xFFFFFFFE},
        {vtUInt32, -2.7, 0xFFFFFFFE},
        {vtInt32, 2.9, 2},
        {vtUInt8, 300.0, 300},
        {vtUInt8, 256.0, 256},
        {vtInt8, 300.0, 300},
        {vtInt8, -300.0, 0xFFFFFED4},
        {vtInt16, 1e6, 1000000},
        {vtInt16, -1e6, 0xFFF0BDC0},
        {vtUInt16, -5.0, 0xFFFFFFFB},
        {vtInt32, 3e9, 3000000000u},
        {vtUInt32, 4294967296.0 + 5, 5},
        {vtInt32, -4294967296.0 - 1, 0xFFFFFFFF},
        {vtUInt32, 9007199254740993.0, 0},            // 2^53 + 1 is 2^53 as a double
        {vtInt32, 9223372036854775807.0, 0xFFFFFFFF}, // 2^63: one beyond the range
        {vtInt32, -9223372036854775808.0, 0},         // -2^63: just inside it
        {vtUInt32, 1e20, 0xFFFFFFFF},
        {vtInt32, 1e30, 0xFFFFFFFF},
        {vtInt32, inf, 0xFFFFFFFF},
        {vtInt32, -1e30, 0},
        {vtInt32, -inf, 0},
        {vtBool, nan, 0},
        {vtInt8, nan, 0},
        {vtUInt32, nan, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " value " << c.value);
        EXPECT_EQ(DoubleToRaw(c.type, c.value, 1.0), c.raw);
    }
    EXPECT_EQ(DoubleToRaw(vtUInt8, 30.0, 0.1), 300u) << "the quotient, not the value, is converted";
    // 1e-320 is tiny but not zero, so it is not replaced by 1. The division overflows and ends
    // like any other infinity.
    EXPECT_EQ(DoubleToRaw(vtInt16, 1.0, 1e-320), 0xFFFFFFFFu) << "a quotient that overflows to infinity";
}

TEST(DoubleToRaw, FloatSaturatesAtTheLargestSingle)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A finite value too large for a single stops at the largest one, so it does not turn into
    // infinity. A true infinity and NaN pass through as they are.
    EXPECT_EQ(DoubleToRaw(vtFloat, 1e300, 1.0), bitsFromFloat(std::numeric_limits<float>::max()));
    EXPECT_EQ(DoubleToRaw(vtFloat, -1e300, 1.0), bitsFromFloat(-std::numeric_limits<float>::max()));
    EXPECT_EQ(DoubleToRaw(vtFloat, inf, 1.0), bitsFromFloat(std::numeric_limits<float>::infinity()));
    EXPECT_TRUE(std::isnan(floatFromBits(DoubleToRaw(vtFloat, nan, 1.0))));
}

TEST(LimitText, ShowsTheSinglesOwnDigitsOnly)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double limit;
        double multiplier;
        const char* want;
    };
    // The limit times the multiplier is narrowed to a single and written with the fewest digits
    // that identify it: 1/3 gives 0.33333334, and 3.3 shows no digits left over from the double.
    // The text has no exponent, however small the number, and a negative zero loses its sign, as
    // with 0 times -1. Unlike DoubleToRaw, an overflow is not held back: 3e38 times 10 shows as
    // inf.
    const Case cases[] = {
        {100, 1, "100"},     {3.3, 1, "3.3"},
        {120, 1, "120"},     {-19, 1, "-19"},
        {0.1, 1, "0.1"},     {1.0 / 3, 1, "0.33333334"},
        {3.3, 10, "33"},     {12.5, 0.1, "1.25"},
        {100, 0.001, "0.1"}, {-0.0, 1, "0"},
        {0, -1, "0"},        {4e9, 1, "4000000000"},
        {1e300, 1, "inf"},   {-inf, 1, "-inf"},
        {3e38, 10, "inf"},   {1e-45, 1, "0.000000000000000000000000000000000000000000001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(LimitText(c.limit, c.multiplier), c.want);
    }
    EXPECT_EQ(LimitText(std::numeric_limits<double>::quiet_NaN(), 1), "nan");
}

} // namespace
} // namespace qel
