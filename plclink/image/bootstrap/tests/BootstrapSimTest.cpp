// The bootstrap path against the loader simulator on a pseudo-terminal: what the loader saw (its
// transcript) and what the user saw (boxes and status texts). The loader is served in this process,
// so a wait that only a time-out can end runs the window's clock ahead while the loader keeps silent.
#include "plclink/image/ImageState.h"
#include "plclink/image/bootstrap/BootstrapRun.h"
#include "plclink/image/bootstrap/ControllerSelect.h"
#include "plclink/image/bootstrap/LoaderLink.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/base/FilePaths.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/protocol/Interface.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/serial/SerialLink.h"
#include "plclink/testing/FreshStateTest.h"
#include "plclink/testing/H86TestText.h"
#include "plclink/testing/RealTimeWindow.h"
#include "plclink/testing/RecordingFeedback.h"
#include "plclink/testing/Rs232Interface.h"
#include "plclink/testing/TestLink.h"
#include "plclink/testing/TestSerialPorts.h"
#include "sim/bootloader/LoaderThread.h"
#include "testsupport/PseudoTerminal.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

// Inside the tests' namespace, so that the H86 text helpers need no list of their names.
namespace plclink::test {
namespace {

using Lines = std::vector<std::string>;

// Runs the loader steps, the whole download, the controller selection and the command runs over a
// real serial path. The fixture writes small loader and program files into a temporary folder and
// points the global file names at them. A case adjusts the globals, starts a loader whose options
// choose its misbehaviour, calls the code under test, and compares the transcript, the message
// boxes and the status texts. Boxes and global settings build up within a test, so cases that
// share one reset what they compare or depend on.
const ByteArray kSixteen(16, 0x5A);

class BootstrapSimTest : public test::FreshStateTest {
protected:
    BootstrapSimTest()
    {
        // An empty folder apart from the loader files, so a name resolved against the program
        // folder finds nothing unless a test puts a file there.
        m_appDir = m_dir.file("app");
        std::filesystem::create_directory(m_appDir);
        SetAppFolder(m_appDir);
        // The loader goes without its CRC step unless a case asks for it.
        gWithCrc = false;
        // The simulator is given the same file, which is how it can tell which kind of selection
        // it received.
        gControllerSelectFile = SHIPPED_SELECTION_BLOCKS;
        gBootstrapFile1 = m_dir.write("LOADER1.H86", h86({dataRecord(0, ByteArray(32, 0x11)), kEndRecord}));
        // Two records of 16 bytes make 32, and with the 32 of the first loader they give the 64
        // bytes the transcript reports after step 2.
        gBootstrapFile2 =
            m_dir.write("LOADER2.H86",
                        h86({dataRecord(0, ByteArray(16, 0x22)), dataRecord(0x10, ByteArray(16, 0x23)), kEndRecord}));
        // Kept as lines because step 3 sends the file line by line and the transcript repeats
        // them. The first line's checksum is 6A: 08 + F6 + 8 times 33 is 296 in hex, and 96 + 6A
        // makes 100. The test of checksum case needs that letter; a checksum of digits alone would
        // read the same in both cases.
        m_loader3 = {dataRecord(0xF600, ByteArray(8, 0x33)), kEndRecord};
        gBootstrapFile3 = m_dir.write("LOADER3.H86", h86({m_loader3[0], m_loader3[1]}));
        // The data touch sectors 0 and 1, since the record at FFF8 runs on to 10007. The tests
        // refer to these lines by index, so a line inserted here shifts what programmed() picks.
        m_program = {record(0, 0xCC, StringToBytes("TESTPROGRAM")),
                     dataRecord(0x0100, kSixteen),
                     dataRecord(0xFFF8, kSixteen),
                     record(0x0010, 0xCC, ByteArray(16, 0x44)),
                     record(0, 0x03, {0, 0, 0x01, 0}),
                     kEndRecord};
        gCurrentFile = writeLines("PROGRAM.H86", m_program);
        // Differs from the 9600 of the selection, so a test can see whether the port's settings
        // were put back.
        ports.MSComm1().setSettings("19200,N,8,1");
    }
    ~BootstrapSimTest() override
    {
        // Done in the body, while the ports and the simulator still exist; the members are
        // destroyed after it.
        CloseAllInterfaces(TestLink());
        platform::clearComPortPaths();
        SetAppFolder("");
    }

    std::string writeLines(const std::string& name, const Lines& lines)
    {
        std::string text;
        for (const std::string& line : lines)
            text += line + "\r\n";
        return m_dir.write(name, text);
    }

    // A fresh loader on a fresh line, which MSComm1 reaches as its COM port; its options are the
    // program's command line.
    void startLoader(const QStringList& options = {})
    {
        // The port is closed before its loader goes away. After that the old simulator is
        // destroyed, and the new one gets files of its own by number, so lines from an earlier
        // loader cannot be taken for its output.
        CloseAllInterfaces(TestLink());
        m_simulator.reset();
        m_transcript = m_dir.file("transcript" + std::to_string(++m_loaders) + ".txt");
        const std::string link = m_dir.file("line" + std::to_string(m_loaders));
        std::vector<std::string> args{
            "--link", link, "--transcript", m_transcript, "--selection-blocks", SHIPPED_SELECTION_BLOCKS};
        for (const QString& option : options)
            args.push_back(option.toStdString());
        const sim::bootloader::ParsedCommandLine parsed = sim::bootloader::parseCommandLine(args);
        ASSERT_TRUE(parsed.options) << parsed.message;
        m_simulator = std::make_unique<sim::bootloader::LoaderThread>(*parsed.options);
        // Set again at every start, because a case may have switched it off. The pointer is tested
        // since it is empty between the reset above and the creation of the next loader.
        window.runAheadWhile([this] { return m_simulator && m_simulator->keepsSilent(); });
        platform::setComPortPath(test::kRs232Port, link);
        ports.MSComm1().setCommPort(test::kRs232Port);
        gInterface = ifRs232;
    }

    Lines transcriptNow() const
    {
        // The file is read from the start at each call. If it does not exist yet, the stream fails
        // and the result is empty, which lets callers poll it.
        std::ifstream in(m_transcript);
        Lines lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // The transcript once it holds at least `count` lines (the loader writes a line after it answers).
    Lines transcript(std::size_t count) const
    {
        // The outcome of the wait is not checked and the result is not cut to count, so both
        // missing and surplus lines show up in the caller's comparison.
        testsupport::waitUntil([&] { return transcriptNow().size() >= count; });
        return transcriptNow();
    }

    static Lines prefixed(const std::string& prefix, const Lines& lines)
    {
        Lines out;
        for (const std::string& line : lines)
            out.push_back(prefix + line);
        return out;
    }
    static Lines join(std::initializer_list<Lines> parts)
    {
        Lines out;
        for (const Lines& part : parts)
            out.insert(out.end(), part.begin(), part.end());
        return out;
    }
    // What steps 1 to 3 bring to the loader, without the selection.
    Lines loaderSteps() const
    {
        // LOADED and HANDSHAKE both belong to step 2; step 1 leaves IDENTIFY alone in the
        // transcript.
        return join({{"IDENTIFY", "LOADED 64 BYTES", "HANDSHAKE"}, prefixed("LOAD ", m_loader3)});
    }
    Lines programmed() const { return prefixed("PROGRAM ", {m_program[1], m_program[2], m_program[3], m_program[5]}); }

    // Members are destroyed in reverse order, so the folder declared first outlives the simulator
    // that writes its transcript there, and so do the ports and the window.
    testsupport::TempDir m_dir{"plclink-bootstrap"};
    test::TestSerialPorts ports;
    test::RealTimeWindow window;
    std::string m_appDir;
    Lines m_loader3;
    Lines m_program;
    std::unique_ptr<sim::bootloader::LoaderThread> m_simulator;
    std::string m_transcript;
    int m_loaders = 0;
};

TEST_F(BootstrapSimTest, WholeFlashRunInAutoModeGivesTheGoldenTranscript)
{
    startLoader();
    // The automatic mode adds the selection in front of the steps, seen as SELECT 1; without it
    // the transcript begins with IDENTIFY.
    gBootstrapAutoMode = true;
    gWithCrc = true;
    EXPECT_TRUE(BootstrapDownload(TestLink(), gCurrentFile));
    // Both erase commands come before !PROG, one for each sector the file touches. The checksum
    // command follows the last line, and !END closes the run.
    const Lines want = join({{"SELECT 1 AT 9600"},
                             loaderSteps(),
                             {"COMMAND !ERASE0", "COMMAND !ERASE1", "COMMAND !PROG"},
                             programmed(),
                             {"COMMAND !CRC", "COMMAND !END"}});
    EXPECT_EQ(transcript(want.size()), want);
    EXPECT_TRUE(window.boxes.empty());
    // The waits of more than five seconds, told before each starts.
    EXPECT_EQ(window.told, (Lines{"the bootstrap loader's answer to !ERASE0 may take up to 60 s",
                                  "the bootstrap loader's answer to !ERASE1 may take up to 60 s",
                                  "the bootstrap loader's answer to !CRC may take up to 6 s"}));
    ASSERT_FALSE(window.statusTexts.empty());
    EXPECT_EQ(window.statusTexts.back(), "Bootstrap Loader: Download successful");
    EXPECT_FALSE(gSlowByteSend);
    EXPECT_EQ(ports.MSComm1().Settings(), "19200,N,8,1") << "the steps run at the port's own settings";
}

TEST_F(BootstrapSimTest, OnlyTheFirstByteOfTheIdentificationAnswerCounts)
{
    // The number of attempts is the number of IDENTIFY lines. Silence is retried up to 10 times,
    // whereas a wrong first byte ends the step at once.
    struct Case {
        const char* name;
        QStringList options;
        LoaderStepResult result;
        std::size_t attempts;
    };
    const Case cases[] = {
        {"the identification byte D5", {}, lsDone, 1},
        {"the other identification byte C5", {"--ident", "C5"}, lsDone, 1},
        {"D5 behind another byte: the loader takes the next zeros as its bytes", {"--noise-before-ident"}, lsFailed, 1},
        {"no answer", {"--fail", "identify"}, lsFailed, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startLoader(c.options);
        EXPECT_EQ(RunLoaderStep1(TestLink()), c.result);
        EXPECT_EQ(transcript(c.attempts), Lines(c.attempts, "IDENTIFY"));
    }
}

TEST_F(BootstrapSimTest, SecondStepEndsWithTheHandshake)
{
    startLoader();
    ASSERT_EQ(RunLoaderStep1(TestLink()), lsDone);
    // The step sends the second loader and then waits for the answer to the handshake, so a loader
    // that took all its bytes can still fail here.
    EXPECT_EQ(RunLoaderStep2(TestLink()), lsDone);
    EXPECT_EQ(transcript(3), (Lines{"IDENTIFY", "LOADED 64 BYTES", "HANDSHAKE"}));

    startLoader({"--fail", "handshake"});
    ASSERT_EQ(RunLoaderStep1(TestLink()), lsDone);
    EXPECT_EQ(RunLoaderStep2(TestLink()), lsFailed) << "an answer other than 55";
}

TEST_F(BootstrapSimTest, ChecksumCaseMismatchFailsAndSlowModeStaysOn)
{
    startLoader({"--lower-case-checksum"});
    ASSERT_EQ(RunLoaderStep1(TestLink()), lsDone);
    ASSERT_EQ(RunLoaderStep2(TestLink()), lsDone);
    // The returned checksum is compared with regard to case, so 6a is no match for 6A. The same
    // line goes out three times before the step gives up.
    EXPECT_EQ(RunLoaderStep3(TestLink()), lsFailed);
    EXPECT_TRUE(gSlowByteSend);
    EXPECT_EQ(transcript(6), join({{"IDENTIFY", "LOADED 64 BYTES", "HANDSHAKE"}, Lines(3, "LOAD " + m_loader3[0])}))
        << "three attempts at the first line, none at the next";

    startLoader({"--programmer-loaded"});
    // The end record alone is enough for a good run of step 3, which then shows that success
    // leaves the flag as it was.
    gBootstrapFile3 = writeLines("SHORT3.H86", {kEndRecord});
    EXPECT_EQ(RunLoaderStep3(TestLink()), lsDone);
    EXPECT_TRUE(gSlowByteSend) << "a later good run does not clear slow mode";
}

TEST_F(BootstrapSimTest, DownloadResultNamesTheStepThatFailed)
{
    struct Case {
        const char* name;
        QStringList options;
        std::function<void()> prepare;
        std::string warning;
    };
    // Erasing, !PROG, the lines and !CRC all belong to step 4 and share its warning, so the box
    // does not tell them apart. A missing file name has a text of its own, which also names the
    // step.
    const Case cases[] = {
        {"third loader unanswered", {"--fail", "loader-line"}, [] {}, "Error in Load 3"},
        {"erase refused", {"--fail", "erase"}, [] {}, "Error in Load 4"},
        {"!PROG refused", {"--fail", "program"}, [] {}, "Error in Load 4"},
        {"a programmed line answered wrongly", {"--fail", "flash-line"}, [] {}, "Error in Load 4"},
        {"!CRC refused", {"--fail", "crc"}, [] { gWithCrc = true; }, "Error in Load 4"},
        {"no second loader named", {}, [] { gBootstrapFile2.clear(); }, "No file name for Load 2"},
        {"no file to program", {}, [] { gCurrentFile.clear(); }, "No file name for Load 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Saved because a case may clear the name, and the following cases need it again.
        const std::string loader2 = gBootstrapFile2;
        const std::string program = gCurrentFile;
        // A failed third loader leaves slow mode on and the !CRC case switches its step on. Both
        // are reset here so that no case depends on its place in the table.
        gSlowByteSend = false;
        gWithCrc = false;
        window.boxes.clear();
        // Runs before the loader starts and after the resets, which would otherwise undo the !CRC
        // case's setting.
        c.prepare();
        startLoader(c.options);
        // The first case waits out its time-out on the wall, so the real timer stays covered.
        if (&c == &cases[0])
            window.runAheadWhile(nullptr);
        EXPECT_FALSE(BootstrapDownload(TestLink(), gCurrentFile));
        EXPECT_EQ(window.boxes, Lines{c.warning});
        EXPECT_EQ(window.statusTexts.back(), "Bootstrap Loader: Download failed");
        gBootstrapFile2 = loader2;
        gCurrentFile = program;
    }
}

TEST_F(BootstrapSimTest, ALoaderFileFoundNowhereIsClearedAndTheNextRunFails)
{
    // A bare name with no such file in the program folder. The failed lookup empties the global,
    // so the second run below stops at a missing name instead of a missing file.
    gBootstrapFile3 = "LOST3.H86";
    startLoader();
    EXPECT_FALSE(BootstrapDownload(TestLink(), gCurrentFile));
    // The lookup reports the path it tried last, then the download reports the step.
    EXPECT_EQ(window.boxes, (Lines{"File not found: " + m_appDir + "/LOST3.H86", "Error in Load 3"}));
    EXPECT_TRUE(gBootstrapFile3.empty());

    window.boxes.clear();
    startLoader();
    EXPECT_FALSE(BootstrapDownload(TestLink(), gCurrentFile)) << "a run that programs nothing is no success";
    EXPECT_EQ(window.boxes, Lines{"No file name for Load 3"});
    EXPECT_EQ(window.statusTexts.back(), "Bootstrap Loader: Download failed");
}

TEST_F(BootstrapSimTest, ALoaderFileInTheProgramFolderIsFoundThereAndRemembered)
{
    const std::string inAppFolder = m_appDir + "/LOADER1.H86";
    std::filesystem::copy_file(gBootstrapFile1, inAppFolder);
    gBootstrapFile1 = "LOADER1.H86";
    startLoader();
    EXPECT_EQ(RunLoaderStep1(TestLink()), lsDone);
    // The full path replaces the bare name in the global, so later runs use the file that was
    // found.
    EXPECT_EQ(gBootstrapFile1, inAppFolder);
}

TEST_F(BootstrapSimTest, SelectionSendsItsSequenceAt9600AndLeavesThePortClosed)
{
    startLoader();
    // Opened beforehand so that the first selection meets an open port and has something to close.
    // The second one starts with the port closed.
    OpenRs232Port(ProgramSerialPorts(), InstalledFeedback(), false);
    ASSERT_TRUE(ports.MSComm1().PortOpen());
    SendControllerSelect(TestLink(), 2);
    EXPECT_FALSE(ports.MSComm1().PortOpen());
    EXPECT_FALSE(gRs232PortOpen);
    EXPECT_EQ(ports.MSComm1().Settings(), "19200,N,8,1");
    // Now the port's own speed equals that of the selection, and it must still be 9600 afterwards
    // rather than the 19200 of the earlier call.
    ports.MSComm1().setSettings("9600,N,8,1");
    SendControllerSelect(TestLink(), 3);
    EXPECT_EQ(ports.MSComm1().Settings(), "9600,N,8,1");
    EXPECT_FALSE(ports.MSComm1().PortOpen());
    EXPECT_EQ(transcript(2), (Lines{"SELECT 2 AT 9600", "SELECT 3 AT 9600"})) << "132 bytes, the blocks of the file";

    gControllerSelectFile = "NOSUCH.TXT";
    SendControllerSelect(TestLink(), 2);
    EXPECT_EQ(window.boxes, Lines{"File not found: " + m_appDir + "/NOSUCH.TXT"});
    // Still the two lines from above: the missing file is noticed before anything reaches the
    // line.
    EXPECT_EQ(transcriptNow().size(), 2u) << "nothing sent";
}

TEST_F(BootstrapSimTest, ProgrammingErasesTheSectorsTheFileNeeds)
{
    struct Case {
        const char* name;
        std::uint8_t variant;
        Lines file;
        Lines commands;
    };
    // With variant 3 index 0 of the first table is followed by index 0 of the second, then index 1
    // of both, and the second table's commands carry two digits. A0004000 is sector 1 of the first
    // table, A0820000 sector 1 of the second. In the last case a mark for the record at 0010 would
    // add !ERASE0.
    const Case cases[] = {
        {"both tables of variant 3, alternating by index",
         3,
         {linearBase(0xA000), dataRecord(0, kSixteen), dataRecord(0x4000, kSixteen), linearBase(0xA080),
          dataRecord(0, kSixteen), linearBase(0xA082), dataRecord(0, kSixteen), kEndRecord},
         {"COMMAND !ERASE0", "COMMAND !ERASE_EXT00", "COMMAND !ERASE1", "COMMAND !ERASE_EXT01", "COMMAND !PROG_EXT"}},
        {"a sector index above 9 in hex",
         2,
         {record(0, 0x02, {0x7A, 0x00}), dataRecord(0, kSixteen), kEndRecord},
         {"COMMAND !ERASE9", "COMMAND !PROG"}},
        {"the signature record at 0010 marks nothing",
         2,
         {record(0x0010, 0xCC, kSixteen), linearBase(0x0002), dataRecord(0, kSixteen), kEndRecord},
         {"COMMAND !ERASE2", "COMMAND !PROG"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gProtocolVariant = static_cast<ProtocolVariant>(c.variant);
        gCurrentFile = writeLines("CASE.H86", c.file);
        startLoader({"--programmer-loaded"});
        EXPECT_EQ(RunLoaderStep4(TestLink(), gCurrentFile), lsDone);
        const Lines seen = transcript(c.commands.size());
        // PROGRAM lines may follow the commands, so only the front part is compared. The minimum
        // keeps the range valid when fewer lines arrived.
        EXPECT_EQ(
            Lines(seen.begin(), seen.begin() + static_cast<std::ptrdiff_t>(std::min(seen.size(), c.commands.size()))),
            c.commands);
    }
}

TEST_F(BootstrapSimTest, EachFileIsMarkedFromBaseZero)
{
    startLoader({"--programmer-loaded"});
    // Leaves a base of 10000 behind. If it carried over, the second file's record at offset 0
    // would erase sector 1 instead of sector 0.
    gCurrentFile = writeLines("HIGH.H86", {linearBase(0x0001), dataRecord(0, kSixteen), kEndRecord});
    ASSERT_EQ(RunLoaderStep4(TestLink(), gCurrentFile), lsDone);
    gCurrentFile = writeLines("LOW.H86", {dataRecord(0, kSixteen), kEndRecord});
    ASSERT_EQ(RunLoaderStep4(TestLink(), gCurrentFile), lsDone);
    const Lines seen = transcript(8);
    EXPECT_EQ(seen, join({{"COMMAND !ERASE1", "COMMAND !PROG"},
                          prefixed("PROGRAM ", {linearBase(1), dataRecord(0, kSixteen), kEndRecord}),
                          {"COMMAND !ERASE0", "COMMAND !PROG"},
                          prefixed("PROGRAM ", {dataRecord(0, kSixteen), kEndRecord})}));
}

TEST_F(BootstrapSimTest, ARecordOutsideEverySectorProgramsNothing)
{
    startLoader({"--programmer-loaded"});
    // Base 0008 puts the record at 80000, the first address past the last sector. All records are
    // checked before the first erase command, so the flash is left untouched.
    gCurrentFile = writeLines("OUT.H86", {linearBase(0x0008), dataRecord(0, kSixteen), kEndRecord});
    EXPECT_EQ(RunLoaderStep4(TestLink(), gCurrentFile), lsFailed);
    EXPECT_EQ(window.boxes, Lines{"Data record outside of range"});
    EXPECT_TRUE(transcriptNow().empty());
}

// Data 2 GB apart: their span fits no Long and no controller's memory. The step fails before the
// loader hears anything, and no status shows a size below 0.
TEST_F(BootstrapSimTest, AFileWithDataTwoGigabytesApartFailsItsStepBeforeSending)
{
    const std::string far =
        m_dir.write("FAR.H86", h86({":0100000011EE", ":020000048000FA", ":0100000022DD", kEndRecord}));
    // The pointer lets a case replace the global name its step reads. The step is a function
    // because the fourth one also takes the file as an argument, read when it is called.
    struct Case {
        const char* name;
        std::string* file;
        std::function<LoaderStepResult()> step;
    };
    const Case cases[] = {
        {"first loader", &gBootstrapFile1, [] { return RunLoaderStep1(TestLink()); }},
        {"second loader", &gBootstrapFile2, [] { return RunLoaderStep2(TestLink()); }},
        {"the programmed file", &gCurrentFile, [] { return RunLoaderStep4(TestLink(), gCurrentFile); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        *c.file = far;
        startLoader({"--programmer-loaded"});
        window.statusTexts.clear();
        EXPECT_EQ(c.step(), lsFailed);
        EXPECT_TRUE(transcriptNow().empty());
        // A size that had wrapped below 0 would put a minus sign into the status text, so the sign
        // is searched for in all of them.
        for (const std::string& status : window.statusTexts)
            EXPECT_EQ(status.find('-'), std::string::npos) << status;
    }
}

TEST_F(BootstrapSimTest, CommandRunsExecuteTheirWordAfterTheLoaderSteps)
{
    // Ten bytes are offered and seven shown, the limit outside variant 3. The box text keeps the
    // blank after the last byte.
    startLoader({"--monitor-result", "0102030405060708090A"});
    gActionCommand = true;
    EXPECT_TRUE(BootstrapCommandRun(TestLink(), "RAMCHECK"));
    EXPECT_EQ(window.boxes, Lines{"01 02 03 04 05 06 07 "});
    EXPECT_FALSE(gActionCommand);
    EXPECT_FALSE(gBootstrapCmdActive);
    EXPECT_EQ(transcript(loaderSteps().size() + 1), join({loaderSteps(), {"COMMAND RAMCHECK!"}}));

    startLoader();
    gActionCommand = false;
    window.boxes.clear();
    // The number in the word is decimal and the command's is hex, so sector 10 becomes !ERASEA.
    // This run ends with !END, while the RAMCHECK run above stops after its word.
    EXPECT_TRUE(BootstrapCommandRun(TestLink(), "FLASH_ERASE_10"));
    EXPECT_EQ(window.boxes, Lines{"Done"});
    EXPECT_EQ(transcript(loaderSteps().size() + 2), join({loaderSteps(), {"COMMAND !ERASEA", "COMMAND !END"}}));
}

TEST_F(BootstrapSimTest, CommandRunsLeaveBothBootstrapModesAndSayTheProtocolMenusChanged)
{
    // Variant 3 runs in the automatic mode, so it reports the menus once for that and once at the end.
    for (const int variant : {2, 3}) {
        SCOPED_TRACE(testing::Message() << "variant " << variant);
        gProtocolVariant = static_cast<ProtocolVariant>(variant);
        // Mode and menu mark start switched on, as otherwise the checks that the run clears them
        // would prove nothing.
        gBootstrapMode = true;
        window.setMenuChecked("mnuBootstrap", true);
        startLoader();
        // Created anew for each variant and after the loader's start, so it holds the changes of
        // this run alone.
        RecordingFeedback feedback;
        EXPECT_TRUE(BootstrapCommandRun(TestLink(), "FLASH_ERASE_10"));
        // The vector repeats one value, twice for variant 3 and once for variant 2, so any other
        // kind of change or a surplus report fails the comparison.
        EXPECT_EQ(feedback.changes, std::vector<ShownState>(variant == 3 ? 2 : 1, ShownState::ProtocolMenus));
        EXPECT_FALSE(gBootstrapMode);
        EXPECT_FALSE(window.menuChecked("mnuBootstrap"));
        EXPECT_FALSE(window.menuChecked("mnuBootstrapAuto"));
    }
}

} // namespace
} // namespace plclink::test
