// The scrambled statistic file's layout, and the service code.
#include "plclink/diag/controller/ServiceCode.h"
#include "plclink/diag/log/StatisticFile.h"
#include "plclink/operations/Operations.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

namespace plclink {
namespace {

// The text "LG to TXT" makes of the scrambled bytes.
std::string backAsText(const ByteArray& scrambled)
{
    // DoLgToTxt puts STATISTIC.TXT beside the file it is given, so both live in a folder of this
    // call's own.
    const testsupport::TempDir dir("plclink_statistic");
    DoLgToTxt(dir.write("STATISTIC.LG", std::string(scrambled.begin(), scrambled.end())));
    // Binary mode keeps the CR LF pairs as written, so the comparisons see them on every platform.
    std::ifstream in(dir.file("STATISTIC.TXT"), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(StatisticFileTest, LinesArePaddedToFourThenEndWithTwoBlanksAndCrLf)
{
    struct Case {
        std::string line;
        std::size_t bytes;
        std::string back;
    };
    // The byte count is the length rounded up to a multiple of four, plus two blanks and CR LF: 5
    // characters become 8 + 4 = 12, while 4 need no padding and give 8.
    const Case cases[] = {
        {"", 4, "  "},
        {"12345", 12, "12345     "},
        {"1234", 8, "1234  "},
        {"Temp \xC3\xA4", 12, "Temp \xE4    "}, // one byte per character in the file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const ByteArray bytes = ScrambleStatisticLines({c.line});
        EXPECT_EQ(bytes.size(), c.bytes);
        EXPECT_EQ(backAsText(bytes), c.back + "\r\n");
    }
    const ByteArray two = ScrambleStatisticLines({"abcd", "abcd"});
    // Each line takes 4 + 2 + 2 = 8 bytes. Equal lines must come out different, so a line cannot
    // be scrambled by its own content alone.
    EXPECT_NE(ByteArray(two.begin(), two.begin() + 8), ByteArray(two.begin() + 8, two.end()));
    EXPECT_EQ(backAsText(two), "abcd  \r\nabcd  \r\n");
}

TEST(StatisticFileTest, ServiceCodeIsFourDigitsThatChangeWithTheMonth)
{
    std::set<std::string> codes;
    for (int year = 24; year < 27; ++year)
        for (int month = 1; month <= 12; ++month) {
            const std::string code = ServiceCodeFor(year, month);
            EXPECT_EQ(code.size(), 4u);
            EXPECT_EQ(code.find_first_not_of("0123456789"), std::string::npos);
            codes.insert(code);
        }
    // The set drops duplicates, so 36 means that no two of the 3 x 12 months share a code.
    EXPECT_EQ(codes.size(), 36u);
    EXPECT_EQ(GetServiceCode().size(), 4u);
}

} // namespace
} // namespace plclink
