#include "plclink/app/commands/CommandRun.h"

#include "plclink/app/commands/CommandLine.h"
#include "plclink/app/commands/CommandStartUpConfig.h"
#include "plclink/app/commands/PasswordProtection.h"
#include "plclink/app/commands/testing/CommandTestFixture.h"
#include "plclink/image/ImageState.h"
#include "plclink/lifecycle/AppState.h"
#include "plclink/lifecycle/Lifecycle.h"
#include "plclink/lifecycle/MainState.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/base/FilePaths.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/feedback/ControlNames.h"
#include "plclink/link/feedback/MessageBoxes.h"
#include "plclink/link/protocol/ProtocolState.h"

#include <filesystem>
#include <optional>

namespace {

using namespace plclink;
namespace controls = plclink::controls;

// One call of MarkCommandLine. Rows count from 1, so the first queued command is row 1. The
// defaulted comparison goes member by member, which lets a test compare a whole sequence of marks,
// order included.
struct Mark {
    int row;
    std::string text;
    std::uint32_t colour;
    bool bold;
    friend bool operator==(const Mark&, const Mark&) = default;
};

// Keeps what the run shows instead of drawing it. The queue is stored as a snapshot at the moment
// of filling, because a start-up run has emptied gCommandQueue by the time a test looks.
class RecordingView : public CommandProgressView {
public:
    void openWindow() override { ++opened; }
    void ShowProcessing() override
    {
        // Ties each filling to exactly one opening before it: at the first filling opened must be
        // 1 while no queue is stored yet. Filling an unopened window, or opening it twice for one
        // filling, breaks the equation.
        EXPECT_EQ(opened, static_cast<int>(shownQueues.size()) + 1) << "opened before it is filled";
        shownQueues.push_back(gCommandQueue.commands());
    }
    void MarkCommandLine(int row, const std::string& text, std::uint32_t colour, bool bold) override
    {
        marks.push_back({row, text, colour, bold});
    }
    int opened = 0;
    std::vector<std::vector<std::string>> shownQueues;
    std::vector<Mark> marks;
};

// Counts the screens and windows that are shown. Only display steers the code under test, through
// hasDisplay; it starts true, so a test without a display has to clear it before the start.
class SilentLifecycleWindow : public LifecycleWindow {
public:
    void showWelcome() override { ++welcomes; }
    void closeWelcome() override {}
    void showGoodBye() override { ++goodByes; }
    void showMainWindow() override { ++shown; }
    void focusDownload() override {}
    void closeMainWindow() override {}
    void unloadWindows() override {}
    bool hasDisplay() const override { return display; }
    int shown = 0;
    int welcomes = 0;
    int goodByes = 0;
    bool display = true;
};

class CommandRunTest : public plclink::test::CommandTest {
protected:
    // Settings and key files land in the fixture's own folder. The members below are already
    // constructed when this body runs, so config is built before the folder is set.
    CommandRunTest() { SetAppFolder(folder.path().string()); }

    // The program's start with this command line: the exit code when the process is to end.
    std::optional<int> startWith(const std::string& commandLine)
    {
        return RunStartUp(lifecycle, config, SplitWords(commandLine));
    }

    RecordingView view;
    SilentLifecycleWindow lifecycle;
    // Declared after view because it takes its address: members are built in this order and
    // destroyed in reverse, so view outlives config.
    CommandStartUpConfig config{operations, &view};
};

// "/FOO" begins with "/F", so it names the current file; "/XYZ" is the word that matches nothing.
TEST_F(CommandRunTest, ExitCodeFollowsTheRunWhenAnActionRan)
{
    // processExit is what RunStartUp returns, empty when the program stays open; exitCode is
    // gExitCode, which is set either way. "/XYZ /RUN" shows the difference: the code is 1, yet no
    // action ran, so the process goes on. An action that was tried and failed still counts as run,
    // as in the "/RUN" case that fails.
    struct Case {
        const char* commandLine;
        std::optional<int> processExit;
        int exitCode;
        std::vector<std::string> calls;
        const char* failing = "";
    };
    // The calls show where each run stopped. In "/RUN /EXIT /STOP" the /EXIT ends the run as a
    // success before /STOP; in "/RUN /XYZ /STOP" the unknown word ends it as a failure. /DOWNLOAD
    // accounts for two calls, "load" and then "download".
    const std::vector<Case> cases{
        {"/RUN /EXIT /STOP", 0, 0, {"run"}},
        {"/DOWNLOAD /XYZ", 1, 1, {"load", "download"}},
        {"/DOWNLOAD /RUN", 0, 0, {"load", "download", "run"}},
        {"/DOWNLOAD /RUN", 1, 1, {"load", "download"}, "download"},
        {"/RUN /XYZ /STOP", 1, 1, {"run"}},
        {"/RUN", 1, 1, {"run"}, "run"},
        {"/XYZ", std::nullopt, 1, {}},
        {"/XYZ /RUN", std::nullopt, 1, {}},
        {"/EXIT", std::nullopt, 0, {}},
        {"/COM2 /MODUL=5", std::nullopt, 0, {}},
    };
    // The content is a lone Intel HEX end-of-file record, so /DOWNLOAD has a well-formed file to
    // name without any data in it.
    const std::string file = folder.write("APP.H86", ":00000001FF\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.commandLine) + " failing " + c.failing);
        // Drops the calls and the forced failure of the previous case; otherwise the failing
        // "download" of the fourth case would carry over into later ones.
        operations = {};
        operations.outcome[c.failing] = false;
        EXPECT_EQ(startWith("/F=" + file + " " + c.commandLine), c.processExit);
        EXPECT_EQ(gExitCode, c.exitCode);
        EXPECT_EQ(operations.calls, c.calls);
        EXPECT_TRUE(gCommandQueue.empty()) << "emptied after every run";
    }
}

// With a display a run that failed before any action leaves the window open with its "!"; without
// one no one could use that window, so the process ends with 1, and a run of settings with 0. A
// missing command file fails the run before any command, with a warning.
TEST_F(CommandRunTest, AFailedRunWithoutAnActionEndsTheProcessOnlyWithoutADisplay)
{
    // In the /CF cases the settings word comes first and /RUN last, yet no operation is called in
    // any case: the run has failed before /RUN is reached.
    struct Case {
        const char* commandLine;
        bool displayed;
        std::optional<int> processExit;
        int exitCode;
        std::vector<std::string> warnings;
    };
    const std::string missing = "Command file not found: missing.txt";
    const std::vector<Case> cases{
        {"/XYZ /RUN", true, std::nullopt, 1, {}},
        {"/XYZ /RUN", false, 1, 1, {}},
        {"/MODUL=5 /CF missing.txt /RUN", true, std::nullopt, 1, {missing}},
        {"/MODUL=5 /CF missing.txt /RUN", false, 1, 1, {missing}},
        {"/MODUL=5", true, std::nullopt, 0, {}},
        {"/MODUL=5", false, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.commandLine) + (c.displayed ? " with a display" : " without a display"));
        // Boxes pile up across cases. Without this the second missing-file case would find two
        // warnings where one is expected.
        window.boxes.clear();
        operations = {};
        lifecycle.display = c.displayed;
        EXPECT_EQ(startWith(c.commandLine), c.processExit);
        EXPECT_EQ(gExitCode, c.exitCode);
        EXPECT_TRUE(operations.calls.empty());
        std::vector<std::string> warnings;
        for (const auto& box : window.boxes)
            warnings.push_back(box.text);
        EXPECT_EQ(warnings, c.warnings);
    }
}

// A run without an action word still says what it did: the words that ran without counting as
// actions are named in its closing line, settings are not.
TEST_F(CommandRunTest, ARunWithoutAnActionNamesTheCommandsThatRanBesideTheSettings)
{
    gInterfaceReady = true;
    // Sorts one word of each kind: /MODUL=5 is a setting and /REM a remark, so neither is
    // reported, while /EXIT is. /EXIT also ends the run with success, although /RUN is queued
    // behind it.
    for (const char* command : {"/MODUL=5", "/WRITEBYTE,F194,12", "/REM NOTE", "/DELAY=1", "/EXIT", "/RUN"})
        gCommandQueue.queue(command);
    CommandQueueReport report;
    EXPECT_TRUE(RunCommandQueue(false, operations, nullptr, &report));
    EXPECT_EQ(report.plainCommands, (std::vector<std::string>{"/WRITEBYTE,F194,12", "/DELAY=1", "/EXIT"}));

    // The start below must run only the words of its own command line.
    gCommandQueue.clear();
    lifecycle.display = false;
    window.told.clear();
    EXPECT_EQ(startWith("/NOWRITECFG /WRITEBYTE,F194,12"), 0);
    EXPECT_EQ(window.told,
              std::vector<std::string>{"no action word; ran /WRITEBYTE,F194,12; settings not kept (/NOWRITECFG)"});
}

// The screens show for 2 s each on the window's clock, which the test drives; without a display no one
// would see them, and a scripted run must not wait for them.
TEST_F(CommandRunTest, WithoutADisplayTheWelcomeAndGoodByeScreensAndTheirWaitsAreLeftOut)
{
    for (const bool display : {true, false}) {
        SCOPED_TRACE(display ? "with a display" : "without one");
        // The reset also puts display back to true, so the value of this round has to be set after
        // it.
        lifecycle = {};
        lifecycle.display = display;
        const std::uint32_t started = window.manualClock.nowMs();
        // Without a display the start ends the program at once, through the shut-down.
        EXPECT_EQ(startWith(""), display ? std::nullopt : std::optional(0));
        EXPECT_TRUE(window.menuChecked(controls::mnuWelcomeGoodBye)) << "the setting stays as it is";
        EXPECT_EQ(lifecycle.welcomes, display ? 1 : 0);
        const std::uint32_t afterWelcome = window.manualClock.nowMs();
        // Both sides are truth values: with a display at least 2000 ms must have passed, without
        // one fewer than 2000. The unsigned difference stays right even if the clock wraps around.
        EXPECT_EQ(afterWelcome - started >= 2000, display);
        if (display) {
            // With a display the start leaves the program open, so the shut-down is a call of its
            // own. Without one the start has already gone through it, and a second call would run
            // it twice.
            EXPECT_TRUE(RunShutDown(lifecycle, config));
        }
        EXPECT_EQ(lifecycle.goodByes, display ? 1 : 0);
        EXPECT_EQ(window.manualClock.nowMs() - afterWelcome >= 2000, display);
    }
}

// Closing the window keeps no password that cannot be sealed, and says why: DOWNLOAD.CFG stays as it was.
TEST_F(CommandRunTest, ClosingTheWindowSaysWhyTheSettingsCouldNotBeKept)
{
    EXPECT_EQ(startWith(""), std::nullopt);
    const std::filesystem::path key = PasswordKeyPath();
    // A folder in the place of the key file makes sealing fail.
    std::filesystem::create_directories(key);
    // Set after the start, so that nothing the start-up does to the settings can replace them.
    gPassword = "Mine";
    gStorePassword = true;
    window.boxes.clear();
    // True although the settings were not written: a failed save is reported but does not hold up
    // the closing.
    EXPECT_TRUE(RunShutDown(lifecycle, config));
    ASSERT_EQ(window.boxes.size(), 1u);
    EXPECT_EQ(window.boxes[0].text, folder.file("DOWNLOAD.CFG") +
                                        " could not be written: the password cannot be kept: the key file " +
                                        key.string() + " is a folder, not a regular file");
    EXPECT_FALSE(std::filesystem::exists(folder.file("DOWNLOAD.CFG")));
}

// Every failure is named by the command that failed, for the line a run without a display ends
// with. A question that took no answer fails its command and ends the run.
TEST_F(CommandRunTest, AFailedCommandIsNamedAndAnUnansweredQuestionFailsTheRun)
{
    gInterfaceReady = true;
    operations.outcome["run"] = false;
    gCommandQueue.queue("/RUN");
    CommandQueueReport report;
    EXPECT_FALSE(RunCommandQueue(false, operations, nullptr, &report));
    EXPECT_EQ(report.failure, "command failed: /RUN");

    gCommandQueue.clear();
    operations = {};
    // The box of a display-less process: it asked, and no one was there to answer.
    operations.during["stop"] = [] {
        InstalledFeedback().askUser("Continue?", vbYesNo);
        gUnansweredQuestion = true;
    };
    for (const char* command : {"/STOP", "/IDENTITY"})
        gCommandQueue.queue(command);
    EXPECT_FALSE(RunCommandQueue(false, operations, nullptr, &report));
    EXPECT_EQ(operations.calls, std::vector<std::string>{"stop"}) << "the run ends at the question";
    // The same report served the run before; its text is replaced, not added to.
    EXPECT_EQ(report.failure, "command failed: /STOP");
}

TEST_F(CommandRunTest, RunWithoutInterfaceFailsAtOnceWithoutAMessage)
{
    // The start-up sets the interface ready; an interface that fails to open clears it again.
    gCommandQueue.queue("/RUN");
    gInterfaceReady = false;
    EXPECT_FALSE(RunCommandQueue(true, operations, &view));
    EXPECT_EQ(view.marks, (std::vector<Mark>{{1, "->", kMarkBlack, false}, {1, "!", kMarkRed, true}}));
    EXPECT_TRUE(window.boxes.empty());
}

// /IDENTITY, behind the failing third command, gets no mark at all, not even the arrow. The busy
// flag and the status text are reset after a failed run too.
TEST_F(CommandRunTest, TheWindowIsFilledAndEachCommandMarkedUntilTheFirstFailure)
{
    gInterfaceReady = true;
    operations.outcome["stop"] = false;
    for (const char* command : {"/COM=2", "/RUN", "/STOP", "/IDENTITY"})
        gCommandQueue.queue(command);
    EXPECT_FALSE(RunCommandQueue(true, operations, &view));
    ASSERT_EQ(view.shownQueues.size(), 1u);
    EXPECT_EQ(view.shownQueues[0].front(), "/COM=2");
    EXPECT_EQ(view.marks, (std::vector<Mark>{{1, "->", kMarkBlack, false},
                                             {1, "ok", kMarkBlack, false},
                                             {2, "->", kMarkBlack, false},
                                             {2, "ok", kMarkBlack, false},
                                             {3, "->", kMarkBlack, false},
                                             {3, "!", kMarkRed, true}}));
    EXPECT_EQ(operations.calls, (std::vector<std::string>{"run", "stop"}));
    EXPECT_FALSE(gBusy);
    EXPECT_EQ(window.statusText, "");
}

// The progress window needs both the first argument and gWindowVisible. The first run has only the
// argument, the second only the visible window, so each is shown to be insufficient alone.
TEST_F(CommandRunTest, NoWindowWhileTheMainWindowIsToStayHidden)
{
    gCommandQueue.queue("/REM");
    gWindowVisible = false;
    EXPECT_TRUE(RunCommandQueue(true, operations, &view));
    EXPECT_TRUE(view.shownQueues.empty());
    EXPECT_TRUE(view.marks.empty());
    gWindowVisible = true;
    EXPECT_TRUE(RunCommandQueue(false, operations, &view));
    EXPECT_TRUE(view.shownQueues.empty());
}

TEST_F(CommandRunTest, NoVisibleOnTheCommandLineKeepsTheWindowClosedEvenWithShowCmd)
{
    EXPECT_EQ(startWith("/SHOWCMD /NOVISIBLE /REM"), std::nullopt);
    EXPECT_TRUE(window.menuChecked(controls::mnuShowCommands));
    EXPECT_TRUE(view.shownQueues.empty());
    EXPECT_EQ(lifecycle.shown, 0);
}

TEST_F(CommandRunTest, ShowCmdOpensTheWindowForTheStartUpRun)
{
    EXPECT_EQ(startWith("/SHOWCMD /MESSAGE=A=B"), std::nullopt);
    ASSERT_EQ(view.shownQueues.size(), 1u);
    // /SHOWCMD itself is not in the list: it has taken effect before the window is filled and is
    // not a command of the run.
    EXPECT_EQ(view.shownQueues[0], std::vector<std::string>{"/MESSAGE=A=B"});
    ASSERT_EQ(window.boxes.size(), 1u);
    EXPECT_EQ(window.boxes[0].text, "A=B") << "the value is all that follows the first \"=\"";
    EXPECT_EQ(lifecycle.shown, 1);
}

// A request made during /RUN does not undo that command; it counts at the step to the next one.
// With /STOP still waiting the run fails, while the same request during the last command leaves a
// success.
TEST_F(CommandRunTest, ACancelBetweenCommandsFailsTheRunWhenCommandsRemain)
{
    gInterfaceReady = true;
    operations.during["run"] = [] { ProgramCancelRequest().request(); };
    for (const char* command : {"/RUN", "/STOP"})
        gCommandQueue.queue(command);
    EXPECT_FALSE(RunCommandQueue(false, operations, nullptr));
    EXPECT_EQ(operations.calls, std::vector<std::string>{"run"});

    gCommandQueue.clear();
    gCommandQueue.queue("/RUN");
    EXPECT_TRUE(RunCommandQueue(false, operations, nullptr)) << "nothing was left out";
}

TEST_F(CommandRunTest, ACancelledStartUpRunEndsTheProcessWithOne)
{
    operations.during["run"] = [] { ProgramCancelRequest().request(); };
    EXPECT_EQ(startWith("/RUN /STOP"), 1);
}

// The commands that would have fitted do not run either: the whole run is refused. The file name
// follows /CF without a space here, a form accepted beside "/CF missing.txt".
TEST_F(CommandRunTest, AnOverflowingQueueFailsTheRunBeforeAnyCommand)
{
    std::string file;
    for (int i = 0; i < 202; ++i)
        file += "RUN\r\n";
    EXPECT_EQ(startWith("/CF" + folder.write("MANY.TXT", file)), std::nullopt)
        << "no action ran, so the program stays open";
    EXPECT_EQ(gExitCode, 1);
    EXPECT_TRUE(operations.calls.empty());
}

TEST_F(CommandRunTest, AFailedStartUpRunLeavesNoCommandsForTheNextCommandFile)
{
    EXPECT_EQ(startWith("/XYZ /MODUL=3"), std::nullopt);
    EXPECT_EQ(gExitCode, 1);
    RunCommandFile(folder.write("JOB.TXT", "modul=7\r\n"), operations, &view);
    // Proves that the old queue is gone: a leftover /XYZ would stand in front and fail this run
    // before modul=7, leaving another number.
    EXPECT_EQ(gDownloadId, 7);
    ASSERT_EQ(view.shownQueues.size(), 0u) << "Show Command Processing is unchecked";
    EXPECT_TRUE(gCommandQueue.empty());
}

TEST_F(CommandRunTest, ACommandFileRunFromTheMainWindowLeavesTheProgramOpen)
{
    gShowCommandProcessingChecked = true;
    gInterfaceReady = true;
    gCurrentFile = "OLD.H86";
    // The lines also show how file text is normalised: "  run  " loses its blanks, is put in
    // capitals and gains the slash, and so is listed as "/RUN".
    RunCommandFile(folder.write("JOB.TXT", "  run  \r\n/CF X.TXT\r\n/STOP\r\n"), operations, &view);
    EXPECT_EQ(operations.calls, std::vector<std::string>{"run"}) << "a /CF line fails in a file";
    ASSERT_EQ(view.shownQueues.size(), 1u);
    EXPECT_EQ(view.shownQueues[0], (std::vector<std::string>{"/RUN", "/CF X.TXT", "/STOP"}));
    EXPECT_EQ(view.marks.back(), (Mark{2, "!", kMarkRed, true}));
    // The action /RUN did run, but the flag is down again afterwards, so it cannot count for
    // anything that follows.
    EXPECT_FALSE(gActionCommand);
    EXPECT_TRUE(gCommandQueue.empty());
    // The name set above is cleared by the run, and the caption accordingly carries no file name.
    EXPECT_EQ(gCurrentFile, "");
    EXPECT_EQ(operations.caption, "DOWNLOAD  ");
}

// A command file chosen in the window that cannot be read says why, and nothing runs.
TEST_F(CommandRunTest, ACommandFileFromTheMainWindowThatCannotBeReadSaysWhy)
{
    gInterfaceReady = true;
    const std::string job = folder.file("JOB.TXT");
    // The link points to itself, since its relative target is looked up in its own folder. The
    // name therefore exists but cannot be opened, which gives "cannot be read" with the system's
    // reason rather than "not found".
    std::filesystem::create_symlink("JOB.TXT", job);
    RunCommandFile(job, operations, &view);
    ASSERT_EQ(window.boxes.size(), 1u);
    EXPECT_EQ(window.boxes[0].text, "Command file cannot be read: " + job + ": Too many levels of symbolic links");
    EXPECT_TRUE(view.shownQueues.empty());
    EXPECT_EQ(operations.caption, "DOWNLOAD  ");
}

} // namespace
