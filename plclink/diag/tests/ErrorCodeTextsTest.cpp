// Error-code texts from the default tables and from DOWNLOAD.EC in the program folder.
#include "plclink/diag/log/ErrorCodeTexts.h"
#include "plclink/link/base/FilePaths.h"
#include "plclink/testing/FreshStateTest.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

namespace plclink {
namespace {

// Checks how error codes become texts and colours, first from the default tables and then with a
// DOWNLOAD.EC that overrides parts of them. The fixture points the program folder at a temporary
// folder and puts the former one back at the end, so the cases read their own file. A case writes
// DOWNLOAD.EC, calls InitErrorCodeTexts and then decodes, since a changed file takes effect with
// that call. The decode helper also keeps the colour, which DecodeErrorCode may change through its
// argument, in lastColour.
class ErrorCodeTextsTest : public test::FreshStateTest {
protected:
    ErrorCodeTextsTest() : m_folder(AppFolder()) { SetAppFolder(dir.path().string()); }
    ~ErrorCodeTextsTest() override { SetAppFolder(m_folder); }

    std::string decode(std::uint32_t code, std::uint32_t colour = kColourBlack)
    {
        std::string text = DecodeErrorCode(code, colour);
        lastColour = colour;
        return text;
    }

    testsupport::TempDir dir{"diag_ec"};
    std::uint32_t lastColour = 0;

private:
    std::string m_folder;
};

TEST_F(ErrorCodeTextsTest, DefaultTablesGiveHexKeysNamedCausesAndClassColours)
{
    InitErrorCodeTexts();
    struct Case {
        std::uint32_t code;
        std::string text;
        std::uint32_t colour;
    };
    const std::uint32_t passed = 0x123456; // a colour the caller passes, kept for classes 0 and 5+
    // The top byte is the class, the next one marks a user error when it isn't 0, and the low two
    // bytes are source and cause. 0x040005E0 thus gives class 4 in red, source 5 and the named
    // cause DEADLINE; 0x030C0000 gives User Error 12, its number written in decimal.
    const Case cases[] = {
        {0x00000000, " ", passed},
        {0x03001234, "12 34", kColourRed},
        {0x040005E0, "5 DEADLINE", kColourRed},
        {0x01000500, "5 0", kColourBlack},
        {0x02000600, "6 INTERN", kColourBlack},
        {0x00000627, "6 SIL_PCP_OVERLOAD", passed},
        {0x00000628, "6 28", passed},
        {0x050000FF, " FF", passed},
        {0xFF07FFFF, "User Error 7", passed},
        {0x030C0000, "User Error 12", kColourRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(decode(c.code, passed), c.text);
        EXPECT_EQ(lastColour, c.colour);
    }
    EXPECT_EQ(GetErrorSourceText(0x1F), "1F" + std::string(28, ' '));
}

TEST_F(ErrorCodeTextsTest, DownloadEcOverridesEntriesUntilTheNextReading)
{
    // O21 is octal for 17, or 11 in hexadecimal, which is why 0x1100 finds it. A later line for
    // the same key wins, blanks inside a heading don't matter, and nothing after END counts.
    dir.write("DOWNLOAD.EC", "H12: before any section\r\n"
                             "S O U R C E\r\n"
                             "H12 : Drive unit : ignored after a second colon\r\n"
                             "O21: Octal seventeen\r\n"
                             "CAUSE\r\n"
                             "H34:Overheated\r\n"
                             "H34:Overheated twice\r\n"
                             "H0: zero\r\n"
                             "\r\n"
                             "H35: " +
                                 std::string(40, 'x') +
                                 "\r\n"
                                 "H1FF: beyond the table\r\n"
                                 "cause\r\n"
                                 "CLASS\r\n"
                                 "H9: beyond the classes\r\n"
                                 "H3: Fatal\r\n"
                                 "END\r\n"
                                 "SOURCE\r\n"
                                 "H13: after the end\r\n");
    InitErrorCodeTexts();
    EXPECT_EQ(decode(0x1234), "Drive unit Overheated twice");
    EXPECT_EQ(decode(0x1100), "Octal seventeen ");
    EXPECT_EQ(decode(0x0000), " "); // the empty line set cause 0 empty again
    // The text of 40 characters is cut to the 30 an entry holds.
    EXPECT_EQ(decode(0x1235), "Drive unit " + std::string(30, 'x'));
    EXPECT_EQ(decode(0x1300), "13 ");
    EXPECT_EQ(decode(0x00FF), " FF"); // the key beyond the table was left out
    EXPECT_EQ(GetErrorClassText(3), "Fatal" + std::string(25, ' '));
    EXPECT_EQ(GetErrorClassText(9), std::string(30, ' '));

    dir.write("DOWNLOAD.EC", "SOURCE\r\nH12: Pump\r\n");
    // The call starts again from the default tables, so the causes of the former file are gone.
    InitErrorCodeTexts();
    EXPECT_EQ(decode(0x1234), "Pump 34"); // the cause falls back to its default

    std::filesystem::remove(dir.file("DOWNLOAD.EC"));
    EXPECT_FALSE(LoadErrorCodeFile());
    InitErrorCodeTexts();
    EXPECT_EQ(decode(0x1234), "12 34");
}

// Files from other systems end their lines with LF or a lone CR.
TEST_F(ErrorCodeTextsTest, DownloadEcLinesEndAtCrLfLfOrALoneCr)
{
    for (const char* end : {"\r\n", "\n", "\r"}) {
        SCOPED_TRACE(testing::PrintToString(end));
        dir.write("DOWNLOAD.EC", std::string("SOURCE") + end + "H12: Pump" + end + "CAUSE" + end + "H34: Dry" + end +
                                     "END" + end + "SOURCE" + end + "H13: after the end" + end);
        InitErrorCodeTexts();
        // Without a split at this ending, the text would be one long line and neither entry would
        // be found.
        EXPECT_EQ(decode(0x1234), "Pump Dry");
        EXPECT_EQ(decode(0x1300), "13 ");
    }
}

} // namespace
} // namespace plclink
