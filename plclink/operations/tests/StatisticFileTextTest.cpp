// LG to TXT on scrambled statistic files made the way the statistic writer makes them.
#include "plclink/image/files/StatisticKeys.h"
#include "plclink/link/base/WholeFileRead.h"
#include "plclink/operations/Operations.h"
#include "plclink/testing/FreshStateTest.h"
#include "testsupport/TempDir.h"

#include <set>
#include <vector>

namespace plclink {
namespace {

// A line padded with blanks to a multiple of four, two blanks and CR LF.
std::string statisticLgLine(const std::string& line)
{
    std::string padded = line;
    padded.resize((line.size() + 3) / 4 * 4, ' ');
    return padded + "  \r\n";
}

std::string scrambled(const std::string& plain)
{
    StatisticKeys keys;
    std::string out;
    for (const char c : plain)
        out += static_cast<char>(static_cast<std::uint8_t>(c) ^ keys.next());
    return out;
}

class StatisticFileTextTest : public test::FreshStateTest {
protected:
    testsupport::TempDir m_dir{"plclink_lgtotxt"};
};

TEST_F(StatisticFileTextTest, GivesBackTheWrittenLinesWithTheirFillBlanks)
{
    const std::vector<std::string> lines = {"Operating time 1234 h", "", "Temperature max 71",
                                            "12.03.2026 08:15:00 Reset \xE4nderung  0001 ", "Resets 3"};
    std::string plain;
    for (const std::string& line : lines)
        plain += statisticLgLine(line);
    ASSERT_EQ(plain.size() % 4, 0u);
    const std::string lg = scrambled(plain);
    ASSERT_NE(lg, plain);
    const std::string path = m_dir.write("STATISTIC.LG", lg);
    m_dir.write("STATISTIC.TXT", "an older conversion that is replaced");

    DoLgToTxt(path);
    EXPECT_EQ(ReadFileWhole(m_dir.file("STATISTIC.TXT")), plain);
}

// The key sequence starts over for every file: the same content scrambles the same way twice.
TEST_F(StatisticFileTextTest, EveryFileStartsTheKeysOver)
{
    const std::string plain = statisticLgLine("Resets 3") + statisticLgLine("Traps 0");
    EXPECT_EQ(scrambled(plain), scrambled(plain));
    std::vector<std::uint8_t> keys;
    StatisticKeys sequence;
    for (int i = 0; i < 64; ++i)
        keys.push_back(sequence.next());
    EXPECT_GT(std::set<std::uint8_t>(keys.begin(), keys.end()).size(), 16u);
}

// Text after the last CR LF, and a short tail that is no whole record, are dropped.
TEST_F(StatisticFileTextTest, DropsTextWithoutALineEnd)
{
    const std::string complete = statisticLgLine("Counter A 1");
    const std::string path = m_dir.write("PART.LG", scrambled(complete + "Trunc"
                                                                         "ated"
                                                                         "XY"));
    DoLgToTxt(path);
    EXPECT_EQ(ReadFileWhole(m_dir.file("PART.TXT")), complete);
}

TEST_F(StatisticFileTextTest, AMissingFileWritesNothing)
{
    DoLgToTxt(m_dir.file("NONE.LG"));
    EXPECT_FALSE(ReadFileWhole(m_dir.file("NONE.TXT")));
}

} // namespace
} // namespace plclink
