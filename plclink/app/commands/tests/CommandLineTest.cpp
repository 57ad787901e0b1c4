#include "plclink/app/commands/CommandLine.h"

#include "plclink/app/commands/testing/CommandTestFixture.h"
#include "plclink/lifecycle/MainState.h"
#include "plclink/link/base/AppState.h"
#include "plclink/link/base/ProtocolState.h"
#include "plclink/link/feedback/ControlNames.h"

namespace {

using namespace plclink;
using Words = std::vector<std::string>;

class CommandLineTest : public plclink::test::CommandTest {};

TEST_F(CommandLineTest, SplittingBreaksAtBlanksAndTabsOnlyAndStopsAtTheLimit)
{
    EXPECT_EQ(SplitCommandLine("  /F=\"A B.H86\"\t/RUN  "), (Words{"/F=\"A", "B.H86\"", "/RUN"}));
    EXPECT_EQ(SplitCommandLine(""), Words{});
    std::string many;
    for (int i = 1; i <= 25; ++i)
        many += " /W" + std::to_string(i);
    EXPECT_EQ(SplitCommandLine(many).size(), 15u) << "the default limit";
    EXPECT_EQ(SplitCommandLine(many, 20).back(), "/W20");
}

TEST_F(CommandLineTest, TheCommandLineQueuesTwentyWordsUpperCasedAndActsOnItsOwnWords)
{
    std::string line = "/novisible /SHOWCMD=1";
    for (int i = 3; i <= 25; ++i)
        line += " /w" + std::to_string(i);
    ParseCommandLine(line);
    EXPECT_FALSE(gWindowVisible);
    EXPECT_TRUE(gShowCommandProcessing);
    EXPECT_TRUE(window.menuChecked(controls::mnuShowCommands));
    ASSERT_EQ(gCommandQueue.count(), 18u) << "/NOVISIBLE and /SHOWCMD count among the 20";
    EXPECT_EQ(gCommandQueue.at(0), "/W3");
    EXPECT_EQ(gCommandQueue.at(17), "/W20");
}

TEST_F(CommandLineTest, ACommandFileTakesThePlaceOfItsCfWordWhateverTheCaseOfItsName)
{
    folder.write("Job.txt",
                 "/MODUL=5\r\n   run   \r\n\r\nrun;\r\n\t/STOP\r\n/MESSAGE DOWNLOAD DONE\r\n/cf other.txt\r\n"
                 "/NOVISIBLE\r\nshowcmd\n/LAST");
    ParseCommandLine("/COM2 /CF" + folder.file("JOB.TXT") + " /RUN /CFMISSING.TXT /CF");
    EXPECT_EQ(gCommandQueue.commands(),
              (Words{"/COM2", "/MODUL=5", "/RUN", "/RUN;", "/\t/STOP", "/MESSAGE DOWNLOAD DONE", "/CF OTHER.TXT",
                     "/NOVISIBLE", "/LAST", "/RUN"}));
    EXPECT_TRUE(gWindowVisible) << "/NOVISIBLE means nothing in a file";
    EXPECT_TRUE(gShowCommandProcessing) << "a file's SHOWCMD line acts";
}

TEST_F(CommandLineTest, TheQueueHolds201CommandsAndMarksAnOverflow)
{
    std::string file;
    for (int i = 0; i < 201; ++i)
        file += "/REM " + std::to_string(i) + "\r\n";
    ASSERT_TRUE(ReadCommandFile(folder.write("FULL.TXT", file)));
    EXPECT_EQ(gCommandQueue.count(), 201u);
    EXPECT_FALSE(gCommandQueue.refused());
    gCommandQueue.queue("/RUN");
    EXPECT_EQ(gCommandQueue.count(), 201u);
    EXPECT_TRUE(gCommandQueue.refused());
    gCommandQueue.clear();
    EXPECT_FALSE(gCommandQueue.refused());
    EXPECT_FALSE(ReadCommandFile(folder.file("NONE.TXT")));
}

} // namespace
