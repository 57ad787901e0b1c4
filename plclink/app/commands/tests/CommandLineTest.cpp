#include "plclink/app/commands/CommandLine.h"

#include "plclink/app/commands/CommandRun.h"
#include "plclink/app/commands/testing/CommandTestFixture.h"
#include "plclink/app/state/AppState.h"
#include "plclink/image/ImageState.h"
#include "plclink/lifecycle/MainState.h"
#include "plclink/link/feedback/ControlNames.h"
#include "plclink/link/protocol/ProtocolState.h"

#include <filesystem>
#include <fstream>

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

TEST_F(CommandLineTest, ACommandFileTakesThePlaceOfItsCfWord)
{
    folder.write("Job.txt",
                 "/MODUL=5\r\n   run   \r\n\r\nrun;\r\n\t/STOP\r\n/MESSAGE DOWNLOAD DONE\r\n/cf other.txt\r\n"
                 "/NOVISIBLE\r\nshowcmd\n/LAST");
    ParseCommandLine("/COM2 /CF" + folder.file("Job.txt") + " /RUN /CFMISSING.TXT /CF");
    EXPECT_EQ(gCommandQueue.commands(),
              (Words{"/COM2", "/MODUL=5", "/RUN", "/RUN;", "/\t/STOP", "/MESSAGE DOWNLOAD DONE", "/CF OTHER.TXT",
                     "/NOVISIBLE", "/LAST", "/RUN"}));
    EXPECT_TRUE(gWindowVisible) << "/NOVISIBLE means nothing in a file";
    EXPECT_TRUE(gShowCommandProcessing) << "a file's SHOWCMD line acts";
    EXPECT_EQ(gCommandQueue.refusal(), "Command file not found: MISSING.TXT") << "the first reason counts";

    // A name in another case is another file, which is not there.
    gCommandQueue.clear();
    ParseCommandLine("/CF" + folder.file("JOB.TXT"));
    EXPECT_EQ(gCommandQueue.refusal(), "Command file not found: " + folder.file("JOB.TXT"));
}

// /CF names its file after "=" or, with nothing behind it, in the next word.
TEST_F(CommandLineTest, CfTakesItsFileAfterAnEqualsSignOrFromTheNextWord)
{
    folder.write("job.txt", "run\r\n");
    for (const std::string line : {"/CF job.txt /STOP", "/CF=job.txt /STOP", "/cfjob.txt /STOP"}) {
        SCOPED_TRACE(line);
        gCommandQueue.clear();
        ParseCommandLine(line);
        EXPECT_EQ(gCommandQueue.commands(), (Words{"/RUN", "/STOP"}));
        EXPECT_FALSE(gCommandQueue.refused());
    }
    gCommandQueue.clear();
    ParseCommandLine("/RUN /CF");
    EXPECT_EQ(gCommandQueue.refusal(), "No command file named after /CF");
}

// The words are upper-cased, file names keep their case; a relative one means that name in the folder
// the program was started from, whether a file of that name is there or not (the run may write it),
// and never one in the current folder.
TEST_F(CommandLineTest, FileNamesKeepTheirCaseAndRelativeOnesAreInTheStartFolder)
{
    const std::filesystem::path start = folder.path() / "Start";
    std::filesystem::create_directory(start);
    std::ofstream(start / "App.h86") << ":00000001FF\r\n";
    std::ofstream(start / "Job.txt") << "bf1=App.h86\r\nfrtslst=Rts=2.map\r\n";
    folder.write("Other.cfg", "");
    folder.write("Up.h86", "");
    ParseCommandLine("/f=App.h86 /FCFG=Other.cfg /Fcodesyslst=/abs/Prog.lst /modul=5 /CF Job.txt /F=Up.h86",
                     start.string());
    EXPECT_EQ(gCommandQueue.commands(),
              (Words{"/F=" + (start / "App.h86").string(), "/FCFG=" + (start / "Other.cfg").string(),
                     "/FCODESYSLST=/abs/Prog.lst", "/MODUL=5", "/BF1=" + (start / "App.h86").string(),
                     "/FRTSLST=" + (start / "Rts=2.map").string(), "/F=" + (start / "Up.h86").string()}));
    EXPECT_TRUE(RunCommandQueue(false, operations, nullptr));
    EXPECT_EQ(gCurrentFile, (start / "Up.h86").string());
    EXPECT_EQ(gRtsListFile, (start / "Rts=2.map").string()) << "a file name keeps its own \"=\"";
    EXPECT_EQ(gCodesysListFile, "/abs/Prog.lst");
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
