/*
 * A printf-style format with at most one conversion is applied to a double, and these tables fix
 * the text that comes out. The conversion letter decides how the double is turned into an argument
 * first: rounded to an integer, taken as an unsigned word, passed as it is, or cut to a character.
 * Formats that C would leave undefined give an empty text or lose the offending part, so a format
 * taken from a file cannot misread arguments.
 */
#include "qel/model/ValueFormat.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>

namespace qel {
namespace {

struct Case {
    const char* format;
    double value;
    const char* text;
};

// The trace names the format and value of a failing row, as all rows report from the same line.
void expectAll(std::initializer_list<Case> cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.format << "\" with " << c.value);
        EXPECT_EQ(FormatValue(c.format, c.value), c.text);
    }
}

TEST(ValueFormat, IntegerConversionsGetTheRoundedValue)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3. Values beyond 64 bits stop at
    // the nearest limit and NaN counts as 0.
    expectAll({
        {"%d", 12.0, "12"},
        {"%d", 2.5, "3"},
        {"%d", -2.5, "-3"},
        {"%d", 2.49, "2"},
        {"%i", -7.6, "-8"},
        {"%5d", 42.0, "   42"},
        {"%-5d|", 42.0, "42   |"},
        {"%05d", -42.0, "-0042"},
        {"%+d", 3.0, "+3"},
        {"% d", 3.0, " 3"},
        {"%.3d", 7.0, "007"},
        {"%ld", 1e10, "10000000000"},
        {"%hhd", 300.0, "300"}, // length modifiers do not cut the value
        {"%d", nan, "0"},
        {"%d", 1e300, "9223372036854775807"},
        {"%d", -1e300, "-9223372036854775808"},
        {"%#d", 5.0, "5"}, // '#' is undefined for d in C and is dropped
        {"%'d", 1234.0, "1234"},
        {"%--4d|", 7.0, "7   |"},
    });
}

TEST(ValueFormat, UnsignedConversionsShowNegativesAsTheir32BitWord)
{
    // Negatives are first held to the signed 32-bit range, so -1 shows as 4294967295. Positive
    // values are not cut to 32 bits: 5e9 stays whole.
    expectAll({
        {"%u", 4294967295.0, "4294967295"},
        {"%u", -1.0, "4294967295"},
        {"%u", -1e12, "2147483648"}, // below the 32-bit range: the word of INT32_MIN
        {"%x", 255.0, "ff"},
        {"%X", 0.4 + 254.0, "FE"},
        {"%#x", 255.0, "0xff"},
        {"%08X", 48879.0, "0000BEEF"},
        {"%X", -2.0, "FFFFFFFE"},
        {"%o", 8.0, "10"},
        {"%#o", 8.0, "010"},
        {"%u", 5e9, "5000000000"},
    });
}

TEST(ValueFormat, FloatingConversionsGetTheDouble)
{
    // No rounding comes before these conversions: 2.5 gives 2 under "%.0f" but 3 under "%d".
    expectAll({
        {"%.2f", 1.5, "1.50"},
        {"%.0f", 2.5, "2"}, // C rounds halves to even
        {"%f", 1.0, "1.000000"},
        {"%8.3f", -3.14159, "  -3.142"},
        {"%-8.1f|", 3.0, "3.0     |"},
        {"%+.1f", 3.0, "+3.0"},
        {"%e", 12345.678, "1.234568e+04"},
        {"%.3E", 0.000123, "1.230E-04"},
        {"%g", 0.0001, "0.0001"},
        {"%G", 1e-10, "1E-10"},
        {"%#.0f", 3.0, "3."},
        {"%Lf", 1.0, "1.000000"}, // the long double length would read the wrong argument: dropped
        {"%.2f", std::numeric_limits<double>::infinity(), "inf"},
        {"%f", -std::numeric_limits<double>::quiet_NaN(), "-nan"},
    });
}

TEST(ValueFormat, LiteralTextAroundTheConversion)
{
    expectAll({
        {"P=%.1f bar", 2.25, "P=2.2 bar"},
        {"%d%%", 50.0, "50%"},
        {"100%% full", 1.0, "100% full"}, // no conversion: the literal text, as C prints it
        {"", 1.0, ""},
        {"Давление %.1f МПа", 0.5, "Давление 0.5 МПа"},
    });
}

TEST(ValueFormat, UnusableFormatsGiveAnEmptyText)
{
    expectAll({
        {"%s", 1.0, ""},
        {"%n", 1.0, ""},
        {"%p", 1.0, ""},
        {"%d %d", 1.0, ""},
        {"%f%s", 1.0, ""},
        {"%*d", 1.0, ""},
        {"%.*f", 1.0, ""},
        {"%", 1.0, ""},
        {"abc %5", 1.0, ""},
        {"%k", 1.0, ""},
        {"%ll", 1.0, ""},
        {"%d%", 1.0, ""}, // a second conversion begun at the end
    });
    // An empty text alone does not tell an unusable format from an empty one; kind() does.
    EXPECT_EQ(ValueFormat("%s").kind(), ValueFormat::Kind::Invalid);
    EXPECT_EQ(ValueFormat("abc").kind(), ValueFormat::Kind::Literal);
}

TEST(ValueFormat, HugeWidthsAndPrecisionsAreLimited)
{
    // Width and precision stop at 99, but the result has no such limit: 1e300 has 301 digits, and
    // the point and six decimals make 308.
    EXPECT_EQ(FormatValue("%999999999d", 1.0).size(), 99u);
    EXPECT_EQ(FormatValue("%.999999f", 1.0).size(), 101u); // "1." and 99 digits
    EXPECT_EQ(FormatValue("%f", 1e300).size(), 308u);      // long results are not cut
}

TEST(ValueFormat, CharacterConversion)
{
    // 0xC0 + 256 is 448, whose low 8 bits are 0xC0 again. Code 0 gives no character, not a NUL
    // inside the text.
    expectAll({
        {"%c", 65.0, "A"},
        {"[%3c]", 66.0, "[  B]"},
        {"[%-3c]", 66.0, "[B  ]"},
        {"%c", 0xC0 + 256.0, "А"}, // low 8 bits, a Windows-1251 letter
        {"%c", 0.0, ""},
    });
}

TEST(ValueFormat, DecimalPointWhateverTheLocale)
{
    // A later setlocale may overwrite the string this pointer refers to, so the name is copied
    // before the locale changes.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    // A failed setlocale changes nothing, so the skip has nothing to restore.
    if (!std::setlocale(LC_NUMERIC, "ru_RU.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma installed";
    // EXPECT lets the test go on after a failure, so the old locale is still put back for the
    // tests that follow.
    EXPECT_EQ(FormatValue("%.2f", 1.5), "1.50");
    std::setlocale(LC_NUMERIC, saved.c_str());
}

} // namespace
} // namespace qel
