// The CSV's value texts against the data model's printf formatting of the same values, which they
// must match byte for byte: edge values of every type and many random ones.
#include "monitor/core/records/format/CsvValueText.h"
#include "qel/model/ValueType.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace monitor::records::test {
namespace {

// Gives each value to the data model's ValueToText, with the type's format for two decimals, and
// to PutCsvValueText, so the expected text is computed and not written down by hand. sameText
// joins the two and reports the type and both texts when they differ. One test runs chosen edge
// values through every listed type; the other adds random words, floats around rounding boundaries
// and floats across the exponent range.
std::string printfText(std::int32_t valType, std::uint32_t value)
{
    const auto type = static_cast<qel::TValType>(valType);
    return qel::ValueToText(type, value, qel::GetValTypeFormat(type, 2));
}

std::string csvText(std::int32_t valType, std::uint32_t value)
{
    // The buffer has to hold the longest text: the lowest float has 39 digits before the point,
    // which makes 43 characters with sign, point and two decimals.
    char text[kMaxCsvValueText];
    return {text, PutCsvValueText(text, valType, value)};
}

::testing::AssertionResult sameText(std::int32_t valType, std::uint32_t value)
{
    const std::string want = printfText(valType, value);
    const std::string got = csvText(valType, value);
    if (got == want)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "type " << valType << ", bits 0x" << std::hex << value << ": \"" << got
                                         << "\" where printf gives \"" << want << "\"";
}

std::uint32_t bits(float f) { return qel::bitsFromFloat(f); }

// The last three are bare numbers: a file's ValType is decoded as any 32-bit value, so the two
// formatters must agree on such numbers too.
constexpr std::int32_t kTypes[] = {qel::vtUnknown,
                                   qel::vtBool,
                                   qel::vtInt8,
                                   qel::vtInt16,
                                   qel::vtInt32,
                                   qel::vtUInt8,
                                   qel::vtUInt16,
                                   qel::vtUInt32,
                                   qel::vtFloat,
                                   8,
                                   99,
                                   std::numeric_limits<std::int32_t>::min()};

TEST(CsvValueText, EdgeValuesOfEveryTypeAsPrintfWritesThem)
{
    // Values around the 8-, 16- and 32-bit limits: 0x80 is -128 as int8 but 128 as uint8, and
    // 0x100 leaves nothing in the low byte.
    const std::uint32_t words[] = {0,      1,      2,       0x7F,    0x80,       0xFF,       0x100,      0x7FFF,
                                   0x8000, 0xFFFF, 0x10000, 0x12345, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFE, 0xFFFFFFFF};
    // 0.125 and 0.375 are exact in binary and so true ties, while 0.005f lies just below its
    // decimal value. The small negative ones show whether the sign survives rounding to zero.
    const float floats[] = {0.0f,
                            -0.0f,
                            1.0f,
                            -1.0f,
                            0.005f,
                            -0.005f,
                            0.015f,
                            0.125f,
                            0.375f,
                            -0.125f,
                            2.345f,
                            -2.345f,
                            99.995f,
                            0.1f,
                            1e-3f,
                            1e-10f,
                            123456.789f,
                            1e7f,
                            16777216.0f,
                            1e20f,
                            -1e30f,
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::lowest(),
                            std::numeric_limits<float>::min(),
                            std::numeric_limits<float>::denorm_min(),
                            -std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
    // Written as bits because passing a signalling NaN such as 0x7F800001 as a float may change
    // it. The rest are other NaNs of either sign and subnormals.
    const std::uint32_t floatBits[] = {0x7FC00000, 0xFFC00000, 0x7F800001, 0xFF800001,
                                       0x7FFFFFFF, 0x007FFFFF, 0x807FFFFF, 0x00000001};
    std::vector<std::uint32_t> values(std::begin(words), std::end(words));
    for (float f : floats)
        values.push_back(bits(f));
    values.insert(values.end(), std::begin(floatBits), std::end(floatBits));
    for (std::int32_t type : kTypes)
        for (std::uint32_t value : values)
            EXPECT_TRUE(sameText(type, value));
}

TEST(CsvValueText, RandomValuesAndRoundingBoundariesAsPrintfWritesThem)
{
    std::mt19937 random(20151);
    for (int i = 0; i < 60'000; ++i) {
        const auto value = static_cast<std::uint32_t>(random()); // mt19937 gives 32 bits
        for (std::int32_t type : kTypes)
            ASSERT_TRUE(sameText(type, value));
    }
    // Floats next to the halves of the second decimal, where rounding turns.
    for (int n = -100'000; n <= 100'000; ++n) {
        // Odd n are the halves, 3 giving 0.015, and even n whole hundredths. 0.015 has no exact
        // float, so the neighbours on both sides are tried as well.
        const float half = float(n) * 0.005f;
        for (float f : {std::nextafter(half, -INFINITY), half, std::nextafter(half, INFINITY)})
            ASSERT_TRUE(sameText(qel::vtFloat, bits(f)));
    }
    // Floats of every size.
    std::uniform_real_distribution<double> exponent(-45.0, 38.5);
    for (int i = 0; i < 50'000; ++i) {
        // 10 to the power 38.5 is about 3.16e38, below the largest float, so the cast cannot
        // overflow. At the lower end 1e-45 still rounds to the smallest subnormal and not to zero.
        const float f = float(std::pow(10.0, exponent(random))) * (i % 2 ? -1.0f : 1.0f);
        ASSERT_TRUE(sameText(qel::vtFloat, bits(f)));
    }
}

} // namespace
} // namespace monitor::records::test
