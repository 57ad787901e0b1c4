// The program driven by its command line against the controller simulator on a pseudo-terminal: the
// exit code, what the controller holds afterwards, and DOWNLOAD.CFG left as it was.
#include "platform/comm/CommControl.h"
#include "plclink/app/frmMain.h"
#include "plclink/app/tests/QuietStart.h"
#include "plclink/app/tests/SignedApplication.h"
#include "plclink/image/ImageState.h"
#include "plclink/image/files/H86Writer.h"
#include "plclink/link/base/FilePaths.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/protocol/Interface.h"
#include "plclink/testing/FreshStateTest.h"
#include "plclink/testing/ServicesOnSim.h"
#include "plclink/testing/SilenceRunAhead.h"
#include "plclink/testing/TestLink.h"
#include "plclink/testing/TestSerialPorts.h"
#include "sim/controller/ControllerSim.h"
#include "testsupport/ChildProgram.h"
#include "testsupport/EventWait.h"
#include "testsupport/TempDir.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

using namespace plclink;
using sim::controller::AreaCode;
using test::identityKey;
using test::kServiceDownload;
using test::plainController;

constexpr int kComPort = 3;
constexpr char kConfigText[] = "/WELCOMEGOODBYE=0\r\n";
constexpr int kEndBoundMs = 20000; // a run that has failed ends in seconds; this wait is its bound

std::string fileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class CommandLineRunTest : public plclink::test::FreshStateTest {
protected:
    CommandLineRunTest()
    {
        EXPECT_TRUE(controller.startSerial());
        testsupport::placeProgram(PLCLINK_BIN, folder.path().string());
        folder.write("DOWNLOAD.CFG", kConfigText);
        program = test::signedApplication();
        folder.write("app.h86", H86FileText(program, controller.model().memoryLayout().userProgram.base, 32,
                                            identityKey(plainController())));
    }
    ~CommandLineRunTest() override { controller.stop(); }

    std::optional<sim::controller::Bytes> applicationInController()
    {
        return controller.model().readMemory(
            AreaCode::ApplicationProgram, controller.model().memoryLayout().userProgram.base, test::kApplicationSize);
    }

    struct ProgramRun {
        bool ended = false;
        int exitCode = -1;
        std::string output, errors;
        double seconds = 0; // from its start to its end, or to the kill
    };
    // The program in the test's folder with its own runtime folder, started from startFolder;
    // duringRun is called between the events processed while it runs. A run that has not ended
    // within boundMs is killed.
    ProgramRun runProgram(
        const QStringList& arguments, const std::function<void()>& duringRun = [] {}, int boundMs = 60000)
    {
        QProcessEnvironment environment = testsupport::childEnvironment(folder.path().string());
        environment.insert("QEL_COM" + QString::number(kComPort), QString::fromStdString(controller.slavePath()));
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString((folder.path() / "config").string()));
        QProcess plclink;
        plclink.setProcessEnvironment(environment);
        plclink.setWorkingDirectory(QString::fromStdString(startFolder.string()));
        const auto started = std::chrono::steady_clock::now();
        plclink.start(QString::fromStdString((folder.path() / std::filesystem::path(PLCLINK_BIN).filename()).string()),
                      arguments);
        ProgramRun run;
        run.ended = testsupport::waitFor(
            [&] {
                duringRun();
                return plclink.state() == QProcess::NotRunning;
            },
            boundMs);
        run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (!run.ended) {
            plclink.kill();
            plclink.waitForFinished(5000);
        }
        run.exitCode = plclink.exitStatus() == QProcess::NormalExit ? plclink.exitCode() : -1;
        run.output = plclink.readAllStandardOutput().toStdString();
        run.errors = plclink.readAllStandardError().toStdString();
        return run;
    }

    testsupport::TempDir folder{"plclink_command_line"};
    std::filesystem::path startFolder = folder.path();
    sim::controller::ControllerSim controller{plainController()};
    ByteArray program;
};

// The program itself, as a script starts it: no window to answer, the exit code the only report.
TEST_F(CommandLineRunTest, DownloadVerifyRunExitsZeroAndTheControllerHoldsTheApplication)
{
    const ProgramRun run =
        runProgram({"/RS232", "/COM=" + QString::number(kComPort), "/F=app.h86", "/DOWNLOAD", "/VERIFY", "/RUN"});
    ASSERT_TRUE(run.ended) << "a box waits for an answer, or the run hangs";
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(applicationInController(), program);
    EXPECT_TRUE(controller.model().isRunning());
    EXPECT_EQ(fileText(folder.path() / "DOWNLOAD.CFG"), kConfigText) << "an action run writes no configuration";
}

// A controller that answers Start, Stop or Reset with another status than 0 did not do it: the word
// fails, the run says why on standard error and ends with 1.
TEST_F(CommandLineRunTest, ARefusedStartStopOrResetExitsOneWithItsWarning)
{
    const QString com = "/COM=" + QString::number(kComPort);
    struct Case {
        const char* word;
        std::uint8_t code;
        std::uint16_t status;
        std::string warning;
    };
    const Case cases[] = {
        {"/RUN", 3, 112, "PlcLink: Wrong password\n"},      {"/RUN", 3, 50, "PlcLink: Communication Error\n"},
        {"/STOP", 4, 112, "PlcLink: Wrong password\n"},     {"/RESET=0", 19, 50, "PlcLink: Communication Error\n"},
        {"/RESET=2", 19, 112, "PlcLink: Wrong password\n"},
    };
    controller.model().loadApplication(program);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.word) + ", status " + std::to_string(c.status));
        controller.model().setRunning(c.code == 4);
        controller.model().setRefusal(c.code, c.status);
        const ProgramRun run = runProgram({"/RS232", com, c.word});
        controller.model().setRefusal(c.code, std::nullopt);
        ASSERT_TRUE(run.ended) << "a box waits for an answer";
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.errors.find(c.warning), std::string::npos) << run.errors;
        EXPECT_EQ(controller.model().isRunning(), c.code == 4) << "the controller did not do it";
        EXPECT_EQ(applicationInController(), program);
    }
}

TEST_F(CommandLineRunTest, HelpPrintsTheUsageAndExitsZeroWithoutAWindow)
{
    for (const char* word : {"--help", "-h", "/?"}) {
        SCOPED_TRACE(word);
        const ProgramRun run = runProgram({word});
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(run.exitCode, 0);
        for (const char* part : {"Usage: plclink", "/DOWNLOAD", "/AUTOANSWER", "/EXIT", "DOWNLOAD.CFG", "Exit codes",
                                 "\"/F=my app.h86\"", "Examples:", "QEL_COMn", "QEL_CAN_ADAPTER", "CANBUS_PLUGIN"})
            EXPECT_NE(run.output.find(part), std::string::npos) << part << " in\n" << run.output;
        EXPECT_NE(run.output.find(folder.path().string()), std::string::npos) << "where DOWNLOAD.CFG is read";
        EXPECT_TRUE(run.errors.empty()) << run.errors;
        EXPECT_NE(run.output.find(" /WRITEBYTE,ADDRESS,BYTE "), std::string::npos) << "its comma belongs to it";
    }
    const ProgramRun version = runProgram({"--version"});
    ASSERT_TRUE(version.ended);
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output, "PlcLink 01.00.00\n");
    EXPECT_TRUE(version.errors.empty()) << version.errors;
    EXPECT_TRUE(controller.model().requests().empty());
}

// Without a display no one can use the window that a failed run leaves open: the run ends the
// process with 1 and names the command that failed, also when no action word ran before it.
TEST_F(CommandLineRunTest, WithoutADisplayARunThatFailsBeforeAnyActionEndsWithOne)
{
    const QString com = "/COM=" + QString::number(kComPort);
    struct Case {
        QStringList arguments;
        std::string said;
    };
    const Case cases[] = {
        {{"/DOWNLAOD"}, "PlcLink: unknown command word /DOWNLAOD\n"},
        {{"/HELP"}, "PlcLink: unknown command word /HELP\n"},
        {{"--HELP"}, "PlcLink: unknown command word --HELP\n"},
        {{"/BOGUS", "/IDENTITY"}, "PlcLink: unknown command word /BOGUS\n"},
        // An address outside the controller's map, which it refuses.
        {{"/RS232", com, "/WRITEBYTE,F00000,12", "/IDENTITY"}, "PlcLink: command failed: /WRITEBYTE,F00000,12\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const ProgramRun run = runProgram(
            c.arguments, [] {}, kEndBoundMs);
        ASSERT_TRUE(run.ended) << "the program stayed open with no one to use it";
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.errors.find(c.said), std::string::npos) << run.errors;
        EXPECT_EQ(fileText(folder.path() / "DOWNLOAD.CFG"), kConfigText);
    }
}

// Without a display no one closes the window that a run without an action word leaves open: the
// program ends by itself as that close would at once, keeping the settings its words gave; a start
// without words has nothing to keep and writes nothing.
TEST_F(CommandLineRunTest, WithoutADisplayARunWithoutAnActionEndsByItself)
{
    const std::filesystem::path config = folder.path() / "DOWNLOAD.CFG";
    folder.write("settings.txt", "/COM=5\r\n/MODUL=3\r\n");
    enum class Before { Absent, Present, ReadOnly };
    struct Case {
        QStringList arguments;
        Before before;
        int exitCode;
        std::string said;
        std::vector<std::string> lines; // DOWNLOAD.CFG holds them afterwards; none: the file is as it was
    };
    const std::string kept = "PlcLink: no action word; settings kept in " + config.string() + "\n";
    const std::string notKept = "PlcLink: no action word; settings not kept (/NOWRITECFG)\n";
    const std::string nothingToDo =
        "PlcLink: without a display there is nothing to do without an action word; see plclink --help\n";
    const Case cases[] = {
        {{}, Before::Absent, 0, nothingToDo, {}},
        {{}, Before::Present, 0, nothingToDo, {}},
        {{"/COM=2"}, Before::Present, 0, kept, {"/COM=2", "/WELCOMEGOODBYE=0"}},
        {{"/COM=2"}, Before::Absent, 0, kept, {"/COM=2"}},
        {{"/CF=settings.txt"}, Before::Present, 0, kept, {"/COM=5", "/MODUL=3"}},
        {{"/NOWRITECFG"}, Before::Present, 0, notKept, {}},
        {{"/COM=2", "/NOWRITECFG"}, Before::Absent, 0, notKept, {}},
        {{"/COM=2"},
         Before::ReadOnly,
         1,
         "PlcLink: no action word; the settings could not be written to " + config.string() + ": Permission denied\n",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString() + " with DOWNLOAD.CFG " +
                     (c.before == Before::Absent    ? "absent"
                      : c.before == Before::Present ? "present"
                                                    : "read-only"));
        std::filesystem::remove(config);
        if (c.before != Before::Absent)
            folder.write("DOWNLOAD.CFG", kConfigText);
        if (c.before == Before::ReadOnly)
            std::filesystem::permissions(config, std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::remove);
        const ProgramRun run = runProgram(
            c.arguments, [] {}, kEndBoundMs);
        const std::string words = c.arguments.isEmpty() ? "(no words)" : c.arguments.join(' ').toStdString();
        std::printf("%s: %s after %.2f s\n", words.c_str(), run.ended ? "ended" : "still open", run.seconds);
        if (!run.ended) {
            ADD_FAILURE() << "the program stayed open with no one to close it";
            continue;
        }
        EXPECT_EQ(run.exitCode, c.exitCode) << run.errors;
        EXPECT_NE(run.errors.find(c.said), std::string::npos) << run.errors;
        if (c.lines.empty() && c.before == Before::Absent) {
            EXPECT_FALSE(std::filesystem::exists(config)) << "nothing asked for the file";
        } else if (c.lines.empty()) {
            EXPECT_EQ(fileText(config), kConfigText);
        } else {
            const std::string text = fileText(config);
            for (const std::string& line : c.lines)
                EXPECT_NE(text.find(line + "\r\n"), std::string::npos) << line << " in\n" << text;
        }
        EXPECT_TRUE(controller.model().requests().empty()) << "no word asked the controller";
    }
}

// /CF names its file in its rest, with or without "=", or in the next word; a job whose command
// file is not there runs none of its commands.
TEST_F(CommandLineRunTest, ACommandFileIsNamedAfterItsWordOrInTheNextAndAMissingOneFailsTheRun)
{
    const QString com = "/COM=" + QString::number(kComPort);
    folder.write("job.txt", "/RS232\r\n/COM=" + std::to_string(kComPort) + "\r\n/F=app.h86\r\n/DOWNLOAD\r\n");
    struct Case {
        QStringList arguments;
        int exitCode;
        std::string said;
    };
    const Case cases[] = {
        {{"/CF", "job.txt"}, 0, ""},
        {{"/CF=job.txt"}, 0, ""},
        {{"/CFjob.txt"}, 0, ""},
        {{"/CF", "missing.txt"}, 1, "PlcLink: Command file not found: missing.txt\n"},
        {{"/RS232", com, "/CF=missing.txt", "/IDENTITY"}, 1, "PlcLink: Command file not found: missing.txt\n"},
        {{"/CF"}, 1, "PlcLink: No command file named after /CF\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        controller.model().clearApplication();
        controller.model().clearRequests();
        const ProgramRun run = runProgram(
            c.arguments, [] {}, kEndBoundMs);
        ASSERT_TRUE(run.ended) << "the program stayed open with no one to use it";
        EXPECT_EQ(run.exitCode, c.exitCode) << run.errors;
        EXPECT_NE(run.errors.find(c.said), std::string::npos) << run.errors;
        if (c.exitCode == 0) {
            EXPECT_EQ(applicationInController(), program);
        } else {
            EXPECT_NE(run.errors.find("PlcLink: no command was run\n"), std::string::npos) << run.errors;
            EXPECT_TRUE(controller.model().requests().empty());
        }
    }
}

// The words match in upper case; a file name keeps the case it was given, on the command line and
// in a command file, and so do the messages that show it.
TEST_F(CommandLineRunTest, FileNamesKeepTheCaseTheyWereGiven)
{
    const QString com = "/COM=" + QString::number(kComPort);
    const ProgramRun uploaded = runProgram({"/rs232", com, "/f=app.h86", "/download", "/F=up.h86", "/UPLOAD"});
    ASSERT_TRUE(uploaded.ended);
    EXPECT_EQ(uploaded.exitCode, 0) << uploaded.errors;
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "up.h86"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "UP.H86"));

    folder.write("Job.txt", "f=Up2.h86\r\nupload\r\n");
    const ProgramRun fromFile = runProgram({"/RS232", com, "/CF=Job.txt"});
    ASSERT_TRUE(fromFile.ended);
    EXPECT_EQ(fromFile.exitCode, 0) << fromFile.errors;
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "Up2.h86"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "UP2.H86"));

    const ProgramRun missing = runProgram({"/RS232", com, "/F=Missing.h86", "/VERIFY"});
    ASSERT_TRUE(missing.ended);
    EXPECT_EQ(missing.exitCode, 1);
    const std::string missingFile = (folder.path() / "Missing.h86").string();
    EXPECT_NE(missing.errors.find("PlcLink: File not found: " + missingFile + "\n"), std::string::npos)
        << missing.errors;
}

// A relative name on the command line is the user's: it means that name in the folder the program was
// started from, for a file the run reads and for one it writes, never the program's own folder.
TEST_F(CommandLineRunTest, ARelativeNameIsTakenFromWhereTheProgramWasStarted)
{
    startFolder = folder.path() / "work";
    std::filesystem::create_directory(startFolder);
    std::filesystem::copy_file(folder.path() / "app.h86", startFolder / "started.h86");
    // The program's folder has a file of that name too, for another controller.
    folder.write("started.h86",
                 H86FileText(program, controller.model().memoryLayout().userProgram.base, 32, "OTHER  V9.9.9.9 "));
    std::ofstream(startFolder / "job.txt") << "/F=started.h86\r\n/VERIFY\r\n";
    const QString com = "/COM=" + QString::number(kComPort);
    const std::string onlyInProgramFolder = (startFolder / "app.h86").string();
    struct Case {
        QStringList arguments;
        int exitCode;
        std::string said;
    };
    const Case cases[] = {
        {{"/RS232", com, "/F=started.h86", "/DOWNLOAD"}, 0, ""},
        {{"/RS232", com, "/CF", "job.txt"}, 0, ""},
        {{"/RS232", com, "/F=up.h86", "/UPLOAD"}, 0, ""},
        {{"/RS232", com, "/F=app.h86", "/VERIFY"}, 1, "PlcLink: File not found: " + onlyInProgramFolder + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const ProgramRun run = runProgram(
            c.arguments, [] {}, kEndBoundMs);
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.errors;
        EXPECT_NE(run.errors.find(c.said), std::string::npos) << run.errors;
    }
    EXPECT_EQ(applicationInController(), program);
    EXPECT_TRUE(std::filesystem::exists(startFolder / "up.h86"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "up.h86"));
}

// The window in this process: the failures show their warnings, which wait for the user also in a
// run; the test answers them, so the run goes on to its exit code.
class CommandRunInWindowTest : public CommandLineRunTest {
protected:
    CommandRunInWindowTest()
    {
        SetAppFolder(folder.path().string());
        std::filesystem::current_path(folder.path()); // where a user would start it
        platform::setComPortPath(kComPort, controller.slavePath());
        setenv("XDG_CONFIG_HOME", (folder.path() / "config").c_str(), 1);
        runAhead.watch([this] { return controller.keepsSilent(); });
        confirmBoxes.setInterval(10);
        QObject::connect(&confirmBoxes, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                warnings.push_back(box->text().toStdString());
                box->button(QMessageBox::Ok)->click();
            }
        });
        confirmBoxes.start();
    }
    ~CommandRunInWindowTest() override
    {
        CloseAllInterfaces(TestLink());
        platform::clearComPortPaths();
        SetAppFolder(m_previousFolder);
        std::filesystem::current_path(m_previousCurrent);
    }

    std::optional<int> run(const std::vector<std::string>& arguments) { return window.Load(arguments); }

    test::TestSerialPorts ports;
    test::SilenceRunAhead runAhead;
    frmMain window{ports, runAhead};

    QTimer confirmBoxes;
    std::vector<std::string> warnings;

private:
    std::string m_previousFolder = AppFolder();
    std::filesystem::path m_previousCurrent = std::filesystem::current_path();
};

TEST_F(CommandRunInWindowTest, AMissingFileExitsOneAfterItsWarningAndSendsNothing)
{
    const std::optional<int> exitCode =
        run({"/RS232", "/COM=" + std::to_string(kComPort), "/F=NOFILE.H86", "/DOWNLOAD", "/RUN"});
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(warnings, std::vector<std::string>{"File not found: " + folder.file("NOFILE.H86")});
    EXPECT_TRUE(controller.model().requests().empty());
    EXPECT_FALSE(controller.model().isRunning()) << "the run ends at the failed download";
    EXPECT_EQ(fileText(folder.path() / "DOWNLOAD.CFG"), kConfigText);
}

// The Download button's command file: its lines run, the program stays open, and the window forgets
// the file it downloaded.
TEST_F(CommandRunInWindowTest, ACommandFileRunsItsLinesAndLeavesTheProgramOpen)
{
    ASSERT_EQ(run({}), std::nullopt);
    const std::string job =
        folder.write("JOB.TXT", "/RS232\r\n/COM=" + std::to_string(kComPort) + "\r\n  f=app.h86\r\ndownload\r\n");
    window.runCommandFile(job);
    EXPECT_EQ(applicationInController(), program);
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(window.windowTitle(), "DOWNLOAD  ");
    EXPECT_EQ(gCurrentFile, "");
    EXPECT_FALSE(gActionCommand);
    EXPECT_FALSE(gBusy);
}

// A run of setting words leaves the program open; its end writes the settings into DOWNLOAD.CFG
// unless the run said not to.
TEST_F(CommandRunInWindowTest, TheEndWritesTheConfigurationUnlessTheRunForbadeIt)
{
    for (const bool forbidden : {false, true}) {
        SCOPED_TRACE(forbidden);
        folder.write("DOWNLOAD.CFG", kConfigText);
        std::vector<std::string> arguments{"/COM=7"};
        if (forbidden)
            arguments.push_back("/NOWRITECFG");
        test::TestSerialPorts openedPorts;
        frmMain opened{openedPorts};
        ASSERT_EQ(opened.Load(arguments), std::nullopt);
        EXPECT_TRUE(opened.close());
        const std::string text = fileText(folder.path() / "DOWNLOAD.CFG");
        if (forbidden) {
            EXPECT_EQ(text, kConfigText);
        } else {
            EXPECT_NE(text.find("/COM=7\r\n"), std::string::npos) << text;
            EXPECT_NE(text.find("/WELCOMEGOODBYE=0\r\n"), std::string::npos) << "what the start read stays";
        }
    }
}

// The controller-file words copy a file both ways under its lower-cased controller name; the
// command line upper-cases its words, and the local file is the one of the name's own case.
TEST_F(CommandRunInWindowTest, TheFileWordsCopyAFileIntoTheControllerAndBack)
{
    const std::string text = "recipe 1\r\nrecipe 2\r\n";
    folder.write("Notes.TXT", text);
    const std::string com = "/COM=" + std::to_string(kComPort);
    EXPECT_EQ(run({"/RS232", com, "/F=Notes.TXT", "/DOWNLOADFILE", "/EXIT"}), 0);
    const std::optional<sim::controller::Bytes> held = controller.model().file("notes.txt");
    ASSERT_TRUE(held);
    EXPECT_EQ(std::string(held->begin(), held->end()), text);

    folder.write("Notes.TXT", "changed since");
    test::TestSerialPorts againPorts;
    frmMain again{againPorts};
    EXPECT_EQ(again.Load({"/RS232", com, "/F=Notes.TXT", "/UPLOADFILE", "/EXIT"}), 0);
    EXPECT_EQ(fileText(folder.path() / "Notes.TXT"), text);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "NOTES.TXT")) << "the file it found is the one replaced";
    EXPECT_TRUE(warnings.empty());
}

// The controller goes away once the application has reached it, before the download could check it.
TEST_F(CommandRunInWindowTest, ALinkCutDuringTheDownloadExitsOne)
{
    QTimer cut;
    cut.setInterval(1);
    QObject::connect(&cut, &QTimer::timeout, [this, &cut] {
        const auto& requests = controller.model().requests();
        if (std::ranges::any_of(requests,
                                [](const auto& r) { return !r.bytes.empty() && r.bytes[0] == kServiceDownload; })) {
            controller.stop();
            cut.stop();
        }
    });
    cut.start();
    const std::optional<int> exitCode =
        run({"/RS232", "/COM=" + std::to_string(kComPort), "/F=app.h86", "/DOWNLOAD", "/RUN"});
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(warnings, std::vector<std::string>{"Download failed"});
    EXPECT_FALSE(controller.model().isRunning()) << "the run ends at the failed download";
    EXPECT_EQ(fileText(folder.path() / "DOWNLOAD.CFG"), kConfigText);
}

} // namespace
