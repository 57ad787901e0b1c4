/*
 * Checks how the command line and command files become queued commands, and when a job is refused
 * before it starts. ParseCommandLine takes the arguments and the start folder, replaces a /CF word
 * by the lines of its file through ReadCommandFile and fills gCommandQueue; the queue keeps the
 * first reason for a refusal, and RunCommandQueue then runs nothing. Refusals are compared as
 * whole texts, since the user sees them. The queue is global, so tests that parse more than once
 * clear it in between.
 */
#include "plclink/app/commands/CommandLine.h"

#include "plclink/app/commands/CommandRun.h"
#include "plclink/app/commands/CommandWordTable.h"
#include "plclink/app/commands/testing/CommandTestFixture.h"
#include "plclink/image/ImageState.h"
#include "plclink/lifecycle/AppState.h"
#include "plclink/lifecycle/MainState.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/feedback/ControlNames.h"
#include "plclink/link/protocol/ProtocolState.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <span>

#include <sys/stat.h>

namespace {

using namespace plclink;
using Words = std::vector<std::string>;

class CommandLineTest : public plclink::test::CommandTest {
protected:
    // The arguments a shell makes of the line.
    static void parse(const std::string& line, const std::string& startFolder = {})
    {
        // Splits the line at blanks first, so a name with blanks cannot be given this way; tests
        // that need one call ParseCommandLine with separate arguments.
        ParseCommandLine(SplitWords(line), startFolder);
    }
    // Each word refuses the job for its reason, before anything runs.
    void expectRefused(std::span<const std::pair<std::string, std::string>> refused)
    {
        for (const auto& [word, reason] : refused) {
            SCOPED_TRACE(word);
            // The first refusal is kept until the queue is cleared, so without this the next word
            // would be compared with an older reason.
            gCommandQueue.clear();
            // The word stands between two good ones: /IDENTITY behind it would be recorded as a
            // call if the job ran in spite of the refusal.
            ParseCommandLine({"/RS232", word, "/IDENTITY"});
            EXPECT_EQ(gCommandQueue.refusal(), reason);
            EXPECT_FALSE(RunCommandQueue(false, operations, nullptr));
            EXPECT_EQ(operations.calls, Words{}) << "nothing ran";
        }
    }
    // Looks at parsing alone: the words are queued and checked but not run, so no operation needs
    // to succeed.
    static void expectTaken(std::initializer_list<const char*> words)
    {
        for (const char* word : words) {
            SCOPED_TRACE(word);
            gCommandQueue.clear();
            ParseCommandLine({"/RS232", word});
            EXPECT_FALSE(gCommandQueue.refused()) << gCommandQueue.refusal();
        }
    }
};

TEST_F(CommandLineTest, SplittingBreaksAtBlanksAndTabsOnly)
{
    // Quotation marks have no meaning here and stay in the words, so "A B.H86" falls into two
    // parts. Removing them is left to the shell, which hands over finished arguments.
    EXPECT_EQ(SplitWords("  /F=\"A B.H86\"\t/RUN  "), (Words{"/F=\"A", "B.H86\"", "/RUN"}));
    EXPECT_EQ(SplitWords(""), Words{});
}

TEST_F(CommandLineTest, TheCommandLineQueuesTwentyWordsUpperCasedAndActsOnItsOwnWords)
{
    std::string line = "/novisible /SHOWCMD=1";
    // With the two words above, 25 words in all. The number in a name is its position, so /w21 is
    // the first word beyond the limit.
    for (int i = 3; i <= 25; ++i)
        line += " /w" + std::to_string(i);
    parse(line);
    EXPECT_FALSE(gWindowVisible);
    EXPECT_TRUE(gShowCommandProcessing);
    EXPECT_TRUE(window.menuChecked(controls::mnuShowCommands));
    // Of the 20 words read, two act at once and are not queued, which leaves /W3 to /W20.
    ASSERT_EQ(gCommandQueue.count(), 18u) << "/NOVISIBLE and /SHOWCMD count among the 20";
    EXPECT_EQ(gCommandQueue.at(0), "/W3");
    EXPECT_EQ(gCommandQueue.at(17), "/W20");
    // The job would run in part: it runs not at all.
    EXPECT_EQ(gCommandQueue.refusal(), "More than 20 words on the command line; the first that would not run: /w21");

    gCommandQueue.clear();
    // Cutting in front of /w21 leaves exactly 20 words, the largest line that is not refused.
    parse(line.substr(0, line.find(" /w21")));
    EXPECT_EQ(gCommandQueue.count(), 18u);
    EXPECT_FALSE(gCommandQueue.refused()) << "20 words are read whole";
}

TEST_F(CommandLineTest, ACommandFileTakesThePlaceOfItsCfWord)
{
    // The lines cover what a file may contain: commands without a slash, which get one, blank
    // lines, blanks and tabs around a command, LF beside CRLF, and a last line without a line end.
    // SHOWCMD acts at once and is not queued, and the nested /cf is queued as text without its
    // file being opened.
    folder.write("Job.txt",
                 "/MODUL=5\r\n   run   \r\n\r\nrun;\r\n\t/STOP \t\r\n/MESSAGE DOWNLOAD DONE\r\n/cf other.txt\r\n"
                 "/NOVISIBLE\r\nshowcmd\n/LAST");
    // Two of the words are faulty, the missing file and the /CF with no name after it, to show
    // which reason is kept.
    parse("/COM2 /CF" + folder.file("Job.txt") + " /RUN /CFMISSING.TXT /CF");
    // The file's commands stand where /CF stood, between /COM2 and the /RUN of the command line.
    EXPECT_EQ(gCommandQueue.commands(), (Words{"/COM2", "/MODUL=5", "/RUN", "/RUN;", "/STOP", "/MESSAGE DOWNLOAD DONE",
                                               "/CF OTHER.TXT", "/NOVISIBLE", "/LAST", "/RUN"}));
    EXPECT_TRUE(gWindowVisible) << "/NOVISIBLE means nothing in a file";
    EXPECT_EQ(gCommandQueue.at(4), "/STOP") << "blanks and tabs are trimmed alike";
    EXPECT_TRUE(gShowCommandProcessing) << "a file's SHOWCMD line acts";
    EXPECT_EQ(gCommandQueue.refusal(), "Command file not found: MISSING.TXT") << "the first reason counts";

    // A name in another case is another file, which is not there.
    gCommandQueue.clear();
    // Relies on a file system that tells upper from lower case.
    parse("/CF" + folder.file("JOB.TXT"));
    EXPECT_EQ(gCommandQueue.refusal(), "Command file not found: " + folder.file("JOB.TXT"));
}

// /CF names its file after "=" or, bare, in the next word; "/CF=" alone names none.
TEST_F(CommandLineTest, CfTakesItsFileAfterAnEqualsSignOrFromTheNextWord)
{
    folder.write("job.txt", "run\r\n");
    // The three spellings must give the same queue. No start folder is passed, so job.txt is found
    // in the current folder, which the fixture has set to the temporary one.
    for (const std::string line : {"/CF job.txt /STOP", "/CF=job.txt /STOP", "/cfjob.txt /STOP"}) {
        SCOPED_TRACE(line);
        gCommandQueue.clear();
        parse(line);
        EXPECT_EQ(gCommandQueue.commands(), (Words{"/RUN", "/STOP"}));
        EXPECT_FALSE(gCommandQueue.refused());
    }
    for (const std::string line : {"/RUN /CF", "/CF= job.txt"}) {
        SCOPED_TRACE(line);
        gCommandQueue.clear();
        parse(line);
        EXPECT_EQ(gCommandQueue.refusal(), "No command file named after /CF");
        // In the first line the one /RUN is the command line's own. In the second a count of 0
        // shows that job.txt was not read, because its "run" line would have added one.
        EXPECT_EQ(std::ranges::count(gCommandQueue.commands(), "/RUN"), line.starts_with("/RUN") ? 1 : 0)
            << "the next word is no command file";
    }
}

// A command file that cannot be read is named with the system's reason; only one not there is "not found".
TEST_F(CommandLineTest, ACommandFileThatCannotBeReadIsNamedWithTheSystemsReason)
{
    namespace fs = std::filesystem;
    fs::create_directory(folder.path() / "dir.txt");
    // A link to itself can never be resolved, which gives the system's error about too many
    // symbolic links.
    fs::create_symlink("loop.txt", folder.path() / "loop.txt");
    // Opening a FIFO for reading normally blocks until something writes to it, so the file type
    // has to be found out without such an open or the job would hang.
    ASSERT_EQ(::mkfifo(folder.file("fifo.txt").c_str(), 0600), 0);
    // The link exists but its target does not, and this has to read as "not found" and not as
    // unreadable.
    fs::create_symlink("gone.txt", folder.path() / "dangling.txt");
    for (const auto& [name, refusal] :
         {std::pair{"dir.txt", "Command file cannot be read: dir.txt: not a regular file"},
          {"fifo.txt", "Command file cannot be read: fifo.txt: not a regular file"},
          {"loop.txt", "Command file cannot be read: loop.txt: Too many levels of "
                       "symbolic links"},
          {"dangling.txt", "Command file not found: dangling.txt"},
          {"none.txt", "Command file not found: none.txt"}}) {
        SCOPED_TRACE(name);
        gCommandQueue.clear();
        // The folder is passed apart from the name: the file is looked up there, while the refusal
        // shows the name as it was written.
        ParseCommandLine({std::string("/CF=") + name}, folder.path().string());
        EXPECT_EQ(gCommandQueue.refusal(), refusal);
    }
}

// A control byte is no separator: the job is refused, the byte shown; a tab still parts words.
TEST_F(CommandLineTest, AControlByteInACommandRefusesTheJobAndIsShown)
{
    // The first literal is split because a hexadecimal escape takes as many digits as follow:
    // "\x0FCOM91" in one piece would read the C as part of the number.
    for (const auto& [argument, shown] : {std::pair{"/\x0F"
                                                    "COM91",
                                                    "/\\x0FCOM91"},
                                          {"/NOWRITECFG\x01", "/NOWRITECFG\\x01"},
                                          {"/F=a\x7F.h86", "/F=a\\x7F.h86"},
                                          {"/MESSAGE hi\x1B[2J", "/MESSAGE hi\\x1B[2J"}}) {
        SCOPED_TRACE(shown);
        gCommandQueue.clear();
        ParseCommandLine({"/RS232", argument});
        // Words are counted from 1, so the argument behind /RS232 is word 2.
        EXPECT_EQ(gCommandQueue.refusal(),
                  std::string("Command line word 2: a control character in a command: ") + shown);
    }
    gCommandQueue.clear();
    // The length is given because the text contains a zero byte, at which a plain C string would
    // end: 8 bytes for the first line, then 11, the zero byte and the line end, 22 in all.
    ASSERT_TRUE(ReadCommandFile(folder.write("job.txt", std::string("/RS232\r\n/NOWRITECFG\0\r\n", 22))));
    EXPECT_EQ(gCommandQueue.refusal(), "Command file " + folder.file("job.txt") +
                                           ", line 2: a control character in a command: /NOWRITECFG\\x00");
    gCommandQueue.clear();
    // Tabs are allowed at the end of a word and inside a comment's text, unlike the other control
    // characters.
    ParseCommandLine({"/RS232\t", "/REM a\tb"});
    EXPECT_FALSE(gCommandQueue.refused()) << gCommandQueue.refusal();
}

// The words are upper-cased, file names keep their case; a relative one means that name in the folder
// the program was started from, whether a file of that name is there or not (the run may write it),
// and never one in the current folder.
TEST_F(CommandLineTest, FileNamesKeepTheirCaseAndRelativeOnesAreInTheStartFolder)
{
    const std::filesystem::path start = folder.path() / "Start";
    std::filesystem::create_directory(start);
    std::ofstream(start / "App.h86") << ":00000001FF\r\n";
    // The second name has an "=" of its own, so the value has to begin after the first "=" and run
    // to the end.
    std::ofstream(start / "Job.txt") << "bf1=App.h86\r\nfrtslst=Rts=2.map\r\n";
    std::ofstream(start / "Other.cfg") << "";
    // A decoy: this file lies in the current folder and not in the start folder, yet /F=Up.h86
    // must still be resolved to the start folder.
    folder.write("Up.h86", "");
    parse("/f=App.h86 /FCFG=Other.cfg /Fcodesyslst=/abs/Prog.lst /modul=5 /CF Job.txt /F=Up.h86", start.string());
    // Relative names, those from the command file included, get the start folder in front; the
    // absolute one is left alone. The lines of Job.txt stand before the last /F, in the place of
    // /CF.
    EXPECT_EQ(gCommandQueue.commands(),
              (Words{"/F=" + (start / "App.h86").string(), "/FCFG=" + (start / "Other.cfg").string(),
                     "/FCODESYSLST=/abs/Prog.lst", "/MODUL=5", "/BF1=" + (start / "App.h86").string(),
                     "/FRTSLST=" + (start / "Rts=2.map").string(), "/F=" + (start / "Up.h86").string()}));
    // The job holds nothing but settings, so it succeeds without an operation and leaves its
    // effects in the globals.
    EXPECT_TRUE(RunCommandQueue(false, operations, nullptr));
    // Two /F words were given, and the later one wins.
    EXPECT_EQ(gCurrentFile, (start / "Up.h86").string());
    EXPECT_EQ(gRtsListFile, (start / "Rts=2.map").string()) << "a file name keeps its own \"=\"";
    EXPECT_EQ(gCodesysListFile, "/abs/Prog.lst");
}

// A line is one command, its value included: a word that takes no value, or one word of value, and
// another word behind it would have that word ignored, so the job is refused, naming the line.
TEST_F(CommandLineTest, ALineOfACommandFileThatHoldsMoreThanOneCommandRefusesTheJob)
{
    // These lines have blanks or slashes in them and are still one command. "/MESSAGE=/RUN" passes
    // because no blank stands before the known word, "/tmp" because it is no known word, and /REM
    // takes any text.
    const char* const oneCommand[] = {"/COM 2",
                                      "/COM=2",
                                      "run;",
                                      "/DEBUG=1",
                                      "/RS232\t",
                                      "/MESSAGE DOWNLOAD DONE",
                                      "/F=my app.h86",
                                      "/HARDWARETEST MONITOR",
                                      "/WRITEBYTE, 82DAC0, 1",
                                      "/REM two words here",
                                      "/FUNCTIONBLOCK MYFB(INT:5; BOOL:1)",
                                      "/LZSIDENTITY SIM167 V2.3.9.1",
                                      "/BASERAM H90000",
                                      "/AUTOANSWER YES",
                                      "/CSVCHAR  ",
                                      "/NO SUCH WORD",
                                      "/MESSAGE COPY run.h86 TO /tmp",
                                      "/REM /DOWNLOAD left out for now",
                                      "/F=/data/my app.h86",
                                      "/MESSAGE=/RUN"};
    // Two rules are covered. Behind a word that takes no value, any further text is too much, with
    // a slash or without, as in "/NOCRC DOWNLOAD"; one that takes a single value may not have a
    // second. In a free text a known word after a blank counts as a second command, in lower case
    // too.
    const char* const moreThanOne[] = {"/RS232 /COM=1 /IDENTITY", "/RUN /STOP", "/COM2 /IDENTITY", "/COM 2 /IDENTITY",
                                       "/AUTOANSWER YES /RUN", "/RESET 0 1", "/NOCRC DOWNLOAD", "/BASERAM H90000 /RUN",
                                       // A known word after a blank is no part of a text.
                                       "/F=app.h86 /VERIFY", "/MESSAGE hi /RUN", "/MESSAGE /run",
                                       "/F=my app.h86\t/DOWNLOAD", "/LZSIDENTITY SIM /EXIT"};
    for (const char* line : oneCommand) {
        SCOPED_TRACE(line);
        gCommandQueue.clear();
        ASSERT_TRUE(ReadCommandFile(folder.write("job.txt", std::string(line) + "\r\n")));
        EXPECT_FALSE(gCommandQueue.refused()) << gCommandQueue.refusal();
    }
    for (const char* line : moreThanOne) {
        SCOPED_TRACE(line);
        gCommandQueue.clear();
        // The bad line is the third, so the expected number shows that blank lines are counted.
        // Its two leading blanks are missing from the quoted text because lines are trimmed first.
        ASSERT_TRUE(ReadCommandFile(folder.write("job.txt", "/REM first\r\n\r\n  " + std::string(line) + "\r\n")));
        EXPECT_EQ(gCommandQueue.refusal(),
                  "Command file " + folder.file("job.txt") + ", line 3: more than one command: " + line);
    }
}

// Each argument the shell hands over is one word: a quoted one keeps its blanks, at both ends of a
// name too, and is one command like a line of a command file; blanks and tabs before it go, and one
// of nothing else is no word.
TEST_F(CommandLineTest, EachArgumentIsOneWordWithItsBlanks)
{
    // The empty argument and the single blank disappear, and "/CF" takes its name from the
    // argument behind it. That file does not exist, which gives the refusal checked below.
    ParseCommandLine(
        {"/F=my app.h86", " /VERIFY\t", "", " ", "/MESSAGE=DOWNLOAD DONE", "/F= lead.h86 ", "/CF", "my job.txt "},
        folder.path().string());
    EXPECT_EQ(gCommandQueue.refusal(), "Command file not found: my job.txt ") << "its name keeps its blanks";
    // Blanks are removed in front of a word but not behind it, hence "/VERIFY\t"; the blanks
    // around "lead.h86" belong to the name and stay on both sides.
    EXPECT_EQ(gCommandQueue.commands(), (Words{"/F=" + folder.file("my app.h86"), "/VERIFY\t", "/MESSAGE=DOWNLOAD DONE",
                                               "/F=" + folder.file(" lead.h86 ")}));

    for (const std::string argument : {"/F=app.h86 /VERIFY", "/RS232 /COM=3", "/IDENTITY /RUN"}) {
        SCOPED_TRACE(argument);
        gCommandQueue.clear();
        // /REM comes first so that the refusal has to name word 2.
        ParseCommandLine({"/REM", argument});
        EXPECT_EQ(gCommandQueue.refusal(), "Command line word 2: more than one command: " + argument);
    }
    // The limit counts words, whatever blanks they hold.
    gCommandQueue.clear();
    // Twenty copies of a word that contains blanks. Counted by blanks they would be 60, but the
    // limit is passed only by the /RUN added after them.
    Words many(20, "/REM a b");
    many.push_back("/RUN");
    ParseCommandLine(many);
    EXPECT_EQ(gCommandQueue.refusal(), "More than 20 words on the command line; the first that would not run: /RUN");
}

// A file of no command runs as a run of settings: it is told, since it is most likely not the file
// that was meant.
TEST_F(CommandLineTest, ACommandFileWithoutACommandIsTold)
{
    // An empty file and one of mere blanks, tabs and line ends; both are read successfully and add
    // nothing to the queue.
    for (const std::string text : {"", "\r\n \t\r\n\t\n"}) {
        SCOPED_TRACE(text);
        window.told.clear();
        ASSERT_TRUE(ReadCommandFile(folder.write("job.txt", text)));
        EXPECT_TRUE(gCommandQueue.empty());
        EXPECT_FALSE(gCommandQueue.refused());
        EXPECT_EQ(window.told, Words{"the command file " + folder.file("job.txt") + " holds no command"});
    }
    window.told.clear();
    // A lone comment word is a command as far as this notice goes, so nothing is told.
    ASSERT_TRUE(ReadCommandFile(folder.write("job.txt", "/REM\r\n")));
    EXPECT_EQ(window.told, Words{});
}

// A command file may be UTF-8, with a byte-order mark or without, or Windows-1252 as before.
TEST_F(CommandLineTest, ACommandFileReadsAsUtf8OrAsWindows1252)
{
    const std::string name = "\xC3\x9Cn\xC3\xAF.h86"; // Ünï.h86
    const std::string lines = "/F=" + name + "\r\n/MESSAGE \xC3\x9C\r\n";
    // The same two lines in Windows-1252, where each accented letter is a single byte. DC followed
    // by "n" is not valid UTF-8, so this text cannot be taken for UTF-8.
    const std::string ansi = "/F=\xDCn\xEF.h86\r\n/MESSAGE \xDC\r\n";
    for (const std::string& file : {lines, "\xEF\xBB\xBF" + lines, ansi}) {
        SCOPED_TRACE(file);
        gCommandQueue.clear();
        ASSERT_TRUE(ReadCommandFile(folder.write("job.txt", file)));
        // Whatever the file's encoding, the queued commands are UTF-8, and the byte-order mark
        // does not become part of the first command.
        EXPECT_EQ(gCommandQueue.commands(), (Words{"/F=" + name, "/MESSAGE \xC3\x9C"}));
    }
}

// A value its word cannot take refuses the job before its first command: no port or rate other than
// the one written is used, and nothing is sent.
TEST_F(CommandLineTest, AValueAWordCannotTakeRefusesTheJobNamingWordAndValue)
{
    const std::string portNumbers =
        "a port number is 1 to 255 (QEL_COMn names its device, as in QEL_COM1=/dev/ttyUSB0)";
    const std::string rates = "the rates are 9600, 19200, 28800, 38400, 57600 and 115200";
    const std::string anyRate =
        "a rate is a CAN bit rate of 10, 20, 50, 100, 125, 250, 500, 800 or 1000 kbit/s, or a serial rate of "
        "9600, 19200, 28800, 38400, 57600 or 115200 baud";
    const std::string resetModes = "0 resets warm, 1 cold and 2 hard";
    const std::string addressAndValue =
        "an address and a byte, both hexadecimal, the byte 0 to FF, as in /WRITEBYTE,82DAC0,1";
    // Pairs of a word and its complete refusal. The word is shown in upper case and the value as
    // written, so "/com=abc" gives /COM and "abc". A value starts after the first "=" and is
    // judged whole: "1=2", "2X" and "19200.5" are refused and not cut to 1, 2 or 19200. In
    // "/WRITEBYTE,100,1FF" the address is fine, but 1FF is 511 and does not fit a byte.
    const std::pair<std::string, std::string> refused[] = {
        {"/COM=0", "/COM cannot take \"0\": " + portNumbers},
        {"/COM=-1", "/COM cannot take \"-1\": " + portNumbers},
        {"/com=abc", "/COM cannot take \"abc\": " + portNumbers},
        {"/COM", "/COM cannot take \"\": " + portNumbers},
        {"/COM256", "/COM cannot take \"256\": " + portNumbers},
        {"/COM=2X", "/COM cannot take \"2X\": " + portNumbers},
        {"/BAUDRATE=abc", "/BAUDRATE cannot take \"abc\": " + anyRate},
        {"/BAUDRATE=0", "/BAUDRATE cannot take \"0\": " + anyRate},
        {"/BAUDRATE=19200.5", "/BAUDRATE cannot take \"19200.5\": " + anyRate},
        {"/SETRS232BAUDRATE=12345", "/SETRS232BAUDRATE cannot take \"12345\": " + rates},
        {"/SETRS232BAUDRATE=115200.5", "/SETRS232BAUDRATE cannot take \"115200.5\": " + rates},
        {"/RESET7", "/RESET cannot take \"7\": " + resetModes},
        {"/RESET=-1", "/RESET cannot take \"-1\": " + resetModes},
        {"/RESET=HARD", "/RESET cannot take \"HARD\": " + resetModes},
        {"/DELAY=1S", "/DELAY cannot take \"1S\": a pause is 0 to 32767 ms"},
        {"/DELAY=40000", "/DELAY cannot take \"40000\": a pause is 0 to 32767 ms"},
        {"/SETCANBAUDRATE=5", "/SETCANBAUDRATE cannot take \"5\": a bit rate is 10 to 1000 kbit/s"},
        {"/SETCANBAUDRATE", "/SETCANBAUDRATE cannot take \"\": a bit rate is 10 to 1000 kbit/s"},
        {"/CLEARSTATISTICS=256",
         "/CLEARSTATISTICS cannot take \"256\": the statistics are chosen by a number from 0 to 255"},
        {"/WRITEBYTE,100", "/WRITEBYTE cannot take \"100\": " + addressAndValue},
        {"/WRITEBYTE,1,2,3", "/WRITEBYTE cannot take \"1,2,3\": " + addressAndValue},
        {"/WRITEBYTE,ZZ,1", "/WRITEBYTE cannot take \"ZZ,1\": " + addressAndValue},
        {"/WRITEBYTE,100,-1", "/WRITEBYTE cannot take \"100,-1\": " + addressAndValue},
        {"/WRITEBYTE,100,1FF", "/WRITEBYTE cannot take \"100,1FF\": " + addressAndValue},
        {"/BAUDRATE=7", "/BAUDRATE cannot take \"7\": " + anyRate},
        {"/BAUDRATE=110", "/BAUDRATE cannot take \"110\": " + anyRate},
        {"/COM=1=2", "/COM cannot take \"1=2\": " + portNumbers},
        {"/COM=/dev/ttyUSB0", "/COM cannot take \"/dev/ttyUSB0\": " + portNumbers},
        {"/CAN=abc", "/CAN cannot take \"abc\": a board is 0 to 19, as the CAN settings list them"},
        {"/CAN99", "/CAN cannot take \"99\": a board is 0 to 19, as the CAN settings list them"},
    };
    expectRefused(refused);
    // The other side of the table: values at the limits, words that may stand without a value, and
    // the prefixes 0X, &H and H for hexadecimal numbers.
    expectTaken({"/COM=1", "/COM255", "/SETRS232BAUDRATE=9600", "/SETRS232BAUDRATE=115200", "/RESET", "/RESET2",
                 "/DELAY", "/DELAY=32767", "/SETCANBAUDRATE=1000", "/CLEARSTATISTICS=0", "/WRITEBYTE,0X82DAC0,FF",
                 "/WRITEBYTE,&H10,H1"});
    gCommandQueue.clear();
    // The blanks around 7 do no harm; the second line is what causes the refusal. Reading still
    // returns true, as the file itself could be read, so a caller has to look at the queue's
    // refusal as well.
    ASSERT_TRUE(ReadCommandFile(folder.write("job.txt", "/COM  7 \r\n/COM x\r\n")));
    EXPECT_EQ(gCommandQueue.refusal(), "/COM cannot take \"x\": " + portNumbers);
}

// Every word with a value has its range: a value outside it, which the word would have ignored, read
// as another number or cut, refuses the job as a port that does not exist does.
TEST_F(CommandLineTest, EveryWordWithAValueRefusesTheJobForAValueOutsideItsRange)
{
    const std::string variants = "a protocol variant is 1, 2 or 3";
    const std::string addresses = "an address or a size is hexadecimal, one to eight digits";
    const std::string node = "a CAN node number is 1 to 127";
    const std::string lineLengths = "a record holds 16 or 32 bytes";
    // Mostly values just outside a range or of the wrong form. "/BASERAM=123456789" has nine
    // digits where eight fill 32 bits, 24 lies between the two allowed record lengths, the
    // identity has 18 characters where 16 are allowed, and "/RESET02" is refused although it would
    // read as 2.
    const std::pair<std::string, std::string> refused[] = {
        {"/LZSVERSION=9", "/LZSVERSION cannot take \"9\": " + variants},
        {"/LZSVERSION=0", "/LZSVERSION cannot take \"0\": " + variants},
        {"/LZSVERSION=-1", "/LZSVERSION cannot take \"-1\": " + variants},
        {"/lzsversion=abc", "/LZSVERSION cannot take \"abc\": " + variants},
        {"/CAN=9x", "/CAN cannot take \"9x\": a board is 0 to 19, as the CAN settings list them"},
        {"/CAN=20", "/CAN cannot take \"20\": a board is 0 to 19, as the CAN settings list them"},
        {"/MODUL=999", "/MODUL cannot take \"999\": " + node + ", or 0 for 32"},
        {"/MODUL=-1", "/MODUL cannot take \"-1\": " + node + ", or 0 for 32"},
        {"/SETCANDOWNLOADID=0", "/SETCANDOWNLOADID cannot take \"0\": " + node},
        {"/SETCANDOWNLOADID=128", "/SETCANDOWNLOADID cannot take \"128\": " + node},
        {"/AUTOANSWER=MAYBE",
         "/AUTOANSWER cannot take \"MAYBE\": an answer is YES, NO, OK, CANCEL, RETRY or IGNORE, or none to ask"},
        {"/H86LINELEN=7", "/H86LINELEN cannot take \"7\": " + lineLengths},
        {"/H86LINELEN=24", "/H86LINELEN cannot take \"24\": " + lineLengths},
        {"/FILEBLOCKSIZE=-1",
         "/FILEBLOCKSIZE cannot take \"-1\": a request is 1 to 32767 bytes, or 0 for the protocol's own"},
        {"/FILEBLOCKSIZE=40000",
         "/FILEBLOCKSIZE cannot take \"40000\": a request is 1 to 32767 bytes, or 0 for the protocol's own"},
        {"/FILEFILLSIZE=xyz",
         "/FILEFILLSIZE cannot take \"xyz\": a fill size is hexadecimal, 0 to 1FFFFC, within the image"},
        {"/FILEFILLSIZE=FFFFFFFF",
         "/FILEFILLSIZE cannot take \"FFFFFFFF\": a fill size is hexadecimal, 0 to 1FFFFC, within the image"},
        {"/BASEUSERPROGRAM=xyz", "/BASEUSERPROGRAM cannot take \"xyz\": " + addresses},
        {"/BASERAM=123456789", "/BASERAM cannot take \"123456789\": " + addresses},
        {"/RAMSIZE", "/RAMSIZE cannot take \"\": " + addresses},
        {"/CANINT=16", "/CANINT cannot take \"16\": an ISA interrupt is 0 to 15, decimal or H and hexadecimal digits"},
        {"/CANBASE=10000", "/CANBASE cannot take \"10000\": an I/O base is hexadecimal, 0 to FFFF"},
        {"/VCIVERSION=3", "/VCIVERSION cannot take \"3\": a VCI version is 1 or 2"},
        {"/STATISTIC=12", "/STATISTIC cannot take \"12\": a service code is four digits"},
        {"/CSVCHAR=;;", "/CSVCHAR cannot take \";;\": a separator is one character"},
        {"/LZSIDENTITY=SIM167_V2.3.9.1_XY",
         "/LZSIDENTITY cannot take \"SIM167_V2.3.9.1_XY\": an identity is at most 16 characters"},
        {"/MESSAGE=" + std::string(256, 'A'),
         "/MESSAGE cannot take \"" + std::string(256, 'A') + "\": a message is at most 255 characters"},
        {"/FUNCTIONBLOCK=MYFB", "/FUNCTIONBLOCK cannot take \"MYFB\": a call is NAME(TYPE:VALUE;...), as in "
                                "MYFB(INT:5;BOOL:1)"},
        {"/RESET02", "/RESET cannot take \"02\": 0 resets warm, 1 cold and 2 hard"},
    };
    expectRefused(refused);
    // The accepted counterparts, many of them at the edge of a range: 127 for a node, 15 for an
    // interrupt, 1FFFFC for the fill size. /CAN, /CSVCHAR, /AUTOANSWER and others may also stand
    // alone, unlike /COM or /RAMSIZE.
    expectTaken({"/LZSVERSION=3",
                 "/CAN",
                 "/CAN=19",
                 "/MODUL=0",
                 "/MODUL=127",
                 "/SETCANDOWNLOADID=1",
                 "/AUTOANSWER",
                 "/AUTOANSWER=yes",
                 "/H86LINELEN=16",
                 "/FILEBLOCKSIZE=0",
                 "/FILEBLOCKSIZE=32767",
                 "/FILEFILLSIZE=1FFFFC",
                 "/BASEUSERPROGRAM=H30000",
                 "/BASERAM=0x90000",
                 "/BINENDADR=FFFFFFFF",
                 "/CANINT=15",
                 "/CANBASE=FFFF",
                 "/VCIVERSION=1",
                 "/STATISTIC=2512",
                 "/CSVCHAR=;",
                 "/CSVCHAR",
                 "/LZSIDENTITY=SIM167_V2.3.9.1",
                 "/FUNCTIONBLOCK=MYFB(INT:5;BOOL:1)",
                 "/RESET0",
                 "/HARDWARETEST:MONITOR",
                 "/WNDHANDLE=12AB"});
    // In a command file a value may stand after a blank.
    gCommandQueue.clear();
    ASSERT_TRUE(ReadCommandFile(folder.write("job.txt", "/BASERAM H90000\r\n/CANBASE 300\r\n/STATISTIC 2512\r\n")));
    EXPECT_FALSE(gCommandQueue.refused()) << gCommandQueue.refusal();
    EXPECT_TRUE(RunCommandQueue(false, operations, nullptr));
    // Read back after a run, to show that the value accepted by the check is also the one that is
    // used: H90000 becomes 0x90000.
    EXPECT_EQ(gRamArea.Base, 0x90000u);
    // The digits 300 are hexadecimal here, so the base is 768 and not 300.
    EXPECT_EQ(gCanIsaBase, 0x300);
}

// A value read as it comes is a value no rule guards: each word that takes one has its check, but
// for file names, the no-effect words of another program's call, the comment and the loader's
// command, which take any text; a settings file is read, so checked, before the job starts.
TEST_F(CommandLineTest, EveryWordWithAValueHasItsCheck)
{
    // The words that take a value but are excused from a check. A new word with a value fails this
    // test until it gets a check or is added here on purpose.
    const std::vector<std::string> anyText = {"/WNDHANDLE", "/PROCMSGID", "/REM", "/HARDWARETEST"};
    for (const auto* table : {&SettingWords(), &ActionWords()})
        for (const CommandWord& word : *table) {
            SCOPED_TRACE(word.word);
            // Has to be tested before the general branch, which expects no check on a word that
            // takes none or names a file.
            if (word.word == "/FCFG")
                EXPECT_TRUE(word.check);
            else if (word.value == WordValue::None || word.namesFile || std::ranges::count(anyText, word.word) != 0)
                EXPECT_FALSE(word.check);
            else
                EXPECT_TRUE(word.check);
        }
}

TEST_F(CommandLineTest, TheQueueHolds201CommandsAndMarksAnOverflow)
{
    std::string file;
    // Numbers 0 to 200 make 201 lines, exactly what the queue holds, so the file alone must not be
    // refused.
    for (int i = 0; i < 201; ++i)
        file += "/REM " + std::to_string(i) + "\r\n";
    ASSERT_TRUE(ReadCommandFile(folder.write("FULL.TXT", file)));
    EXPECT_EQ(gCommandQueue.count(), 201u);
    EXPECT_FALSE(gCommandQueue.refused());
    // One command too many is not stored, and the queue is marked as refused, so a job that lost a
    // command does not run without it.
    gCommandQueue.queue("/RUN");
    EXPECT_EQ(gCommandQueue.count(), 201u);
    EXPECT_TRUE(gCommandQueue.refused());
    // Clearing empties the queue and removes the refusal too, which tests that reuse the queue
    // depend on.
    gCommandQueue.clear();
    EXPECT_FALSE(gCommandQueue.refused());
    // A file that is not there gives false, in contrast to a file that was read but holds a bad
    // command.
    EXPECT_FALSE(ReadCommandFile(folder.file("NONE.TXT")));
}

} // namespace
