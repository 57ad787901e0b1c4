// The busy rule over every handler, and the handlers that need no controller.
#include "FakeHandlerWindow.h"

#include "plclink/image/ImageState.h"
#include "plclink/lifecycle/AppState.h"
#include "plclink/lifecycle/GlobalState.h"
#include "plclink/lifecycle/MainState.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/feedback/ControlNames.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/testing/FreshStateTest.h"
#include "plclink/testing/RealTimeWindow.h"
#include "plclink/testing/TestSerialPorts.h"
#include "testsupport/TempDir.h"

#include <set>
#include <tuple>

namespace plclink {
namespace {

namespace c = controls;

// What a handler may change: a handler that did nothing leaves all of it as it was.
auto observable(const test::RealTimeWindow& window, const test::FakeHandlerWindow& handlers)
{
    // make_tuple stores copies, so a snapshot taken earlier keeps its values while the handlers go
    // on changing the window and the globals. Two snapshots then compare field by field. A change
    // to state not listed here goes unseen, so a handler that touches a new global needs that
    // global added. gBusy is left out on purpose of the comparison: the busy test sets it itself,
    // and that must not count as an action.
    return std::make_tuple(window.boxes, window.checkedMenus, handlers.calls, ProgramCancelRequest().requested(),
                           gInterface, gProtocolVariant, gBootstrapMode, gBootstrapAutoMode, gH86LineLen,
                           gExtendedController, gClosePending, gWithCrc, gShowToolTips, gShowCommandProcessingChecked,
                           gAskBeforeDownload, gWelcomeGoodBye);
}

// Each test gets a new fixture object, so marks, boxes and recorded calls don't carry over between
// tests. window has to stay declared before handlers, because members are built in declaration
// order and handlers is built from window.
class MainHandlersTest : public test::FreshStateTest {
protected:
    // These two marks are the starting point for the expected sets in the tests. The busy test
    // puts the same pair back after each handler, so both places must change together.
    MainHandlersTest() { window.checkedMenus = {c::mnuToolTips, c::mnuRS232}; }

    test::TestSerialPorts ports;
    test::RealTimeWindow window;
    test::FakeHandlerWindow handlers{window};
    testsupport::TempDir m_dir{"plclink_handlers"};
};

// While an operation runs only the check-mark entries, Cancel and Exit act; Cancel and Exit then
// only ask the operation to stop.
TEST_F(MainHandlersTest, WhileBusyOnlyTheCheckMarksCancelAndExitAct)
{
    const std::set<std::string_view> actWhileBusy = {c::mnuShowCommands, c::mnuAskBeforeDownload,
                                                     c::mnuToolTips,     c::mnuWelcomeGoodBye,
                                                     c::mnuWithCRC,      c::mnuNoCRC,
                                                     c::Cancel,          c::mnuExit};
    // An existing file is ready as the dialog's answer, so a handler that got past the busy rule
    // would not be held up by a missing file and its calls would show.
    handlers.chosen = m_dir.write("FILE.H86", ":00000001FF\r\n");
    // Taken once for the whole loop, which works only because each round ends by restoring this
    // state.
    const auto before = observable(window, handlers);
    for (const MainHandler& handler : MainHandlers()) {
        SCOPED_TRACE(std::string(handler.control));
        gBusy = true;
        RunMainHandler(handler.control, handlers);
        const bool acted = observable(window, handlers) != before;
        // Checked in both directions: an unlisted handler that changes something fails, and so
        // does a listed one that changes nothing. The CRC choices show up because neither mark is
        // set at the start.
        EXPECT_EQ(acted, actWhileBusy.contains(handler.control));
        // The table's rule must agree with the behaviour just seen, so a handler marked AnyTime by
        // mistake fails here too.
        EXPECT_EQ(handler.rule == HandlerRule::AnyTime, actWhileBusy.contains(handler.control));
        EXPECT_TRUE(gBusy);
        EXPECT_TRUE(std::ranges::find(handlers.calls, "closeMainWindow") == handlers.calls.end());
        if (handler.control == c::Cancel || handler.control == c::mnuExit) {
            EXPECT_TRUE(ProgramCancelRequest().requested());
        }
        // The reset has to cover the cancel request as well: if the one raised by Cancel stayed,
        // later handlers would differ from the first snapshot and seem to have acted.
        ResetGlobalState();
        window.boxes.clear();
        window.checkedMenus = {c::mnuToolTips, c::mnuRS232};
        handlers.calls.clear();
    }
}

TEST_F(MainHandlersTest, IdleCancelAndExitCloseTheWindowAndExitAlsoCancels)
{
    // Cancel has to run first: once mnuExit has raised the request, a check that Cancel leaves it
    // alone would prove nothing.
    RunMainHandler(c::Cancel, handlers);
    EXPECT_FALSE(ProgramCancelRequest().requested());
    RunMainHandler(c::mnuExit, handlers);
    EXPECT_TRUE(ProgramCancelRequest().requested());
    EXPECT_EQ(handlers.calls, (std::vector<std::string>{"closeMainWindow", "closeMainWindow"}));
}

TEST_F(MainHandlersTest, CheckMarkEntriesTurnOverAndTheChoicesExcludeEachOther)
{
    RunMainHandler(c::mnuAskBeforeDownload, handlers);
    RunMainHandler(c::mnuToolTips, handlers);
    // From ToolTips and RS232, the first entry adds its own mark and the second removes the one
    // already there, leaving AskBeforeDownload and RS232.
    EXPECT_EQ(window.checkedMenus, (std::set<std::string>{c::mnuAskBeforeDownload, c::mnuRS232}));
    RunMainHandler(c::mnuNoCRC, handlers);
    RunMainHandler(c::mnuCAN, handlers);
    // mnuCAN gets no mark and RS232 keeps its own, since choosing the entry only opens the
    // settings dialog. mnuProtSystem2 is marked by now although it was not chosen directly.
    EXPECT_EQ(window.checkedMenus,
              (std::set<std::string>{c::mnuAskBeforeDownload, c::mnuNoCRC, c::mnuRS232, c::mnuProtSystem2}))
        << "the interface changes when its dialog is confirmed";
    EXPECT_EQ(gInterface, ifRs232);
    RunMainHandler(c::mnuWithCRC, handlers);
    RunMainHandler(c::mnuH86LineLen, handlers);
    EXPECT_EQ(gH86LineLen, 32);
    // WithCRC has taken the place of NoCRC, while the marks outside that pair stay.
    EXPECT_EQ(window.checkedMenus, (std::set<std::string>{c::mnuAskBeforeDownload, c::mnuWithCRC, c::mnuRS232,
                                                          c::mnuH86LineLen, c::mnuProtSystem2}));
    EXPECT_EQ(handlers.calls, std::vector<std::string>{"showInterfaceSettings 2"});
}

TEST_F(MainHandlersTest, BootstrapModesExcludeEachOtherAndTheirMarksFollow)
{
    RunMainHandler(c::mnuBootstrap, handlers);
    EXPECT_TRUE(gBootstrapMode);
    // The mode reaches the serial port too, not just the flag and the menu mark.
    EXPECT_TRUE(ports.MSComm1().DTREnable());
    EXPECT_TRUE(window.checkedMenus.contains(c::mnuBootstrap));
    // Chosen while the other mode is still on, so this handler must itself clear the first flag
    // and its mark.
    RunMainHandler(c::mnuBootstrapAuto, handlers);
    EXPECT_FALSE(gBootstrapMode);
    EXPECT_TRUE(gBootstrapAutoMode);
    EXPECT_FALSE(window.checkedMenus.contains(c::mnuBootstrap));
    EXPECT_TRUE(window.checkedMenus.contains(c::mnuBootstrapAuto));
}

TEST_F(MainHandlersTest, TheChecksumEntriesRefuseSeveralFileOptionsBeforeAnyDialog)
{
    gFileAreas[faEeprom].Enabled = true;
    for (const char* entry : {c::mnuTestChecksum, c::mnuAddChecksum}) {
        // Emptied for each entry, so the second must show its own box. The calls are not emptied,
        // so the one check after the loop covers both entries.
        window.boxes.clear();
        RunMainHandler(entry, handlers);
        EXPECT_EQ(window.boxes, std::vector<std::string>{"Only 1 File Option allowed"});
    }
    EXPECT_TRUE(handlers.calls.empty());
}

// A handler that ran an operation closes the window when a close waited; a missing file is a warning.
TEST_F(MainHandlersTest, AClosePendingClosesTheWindowAfterTheOperation)
{
    gClosePending = true;
    // An empty file is enough, as only the close at the end of the operation matters here.
    const std::string lg = m_dir.write("STATISTIC.LG", "");
    handlers.chosen = lg;
    RunMainHandler(c::mnuLgToTxt, handlers);
    EXPECT_EQ(handlers.calls.back(), "closeMainWindow");

    handlers.calls.clear();
    handlers.chosen = m_dir.file("MISSING.H86");
    RunMainHandler(c::mnuTestChecksum, handlers);
    // The boxes were not cleared after the first operation, so this exact match also shows that it
    // raised none.
    EXPECT_EQ(window.boxes, std::vector<std::string>{"File not found: " + *handlers.chosen});
    EXPECT_EQ(handlers.calls, std::vector<std::string>{"open H86 Files (*.H86)|*.H86"});
}

TEST_F(MainHandlersTest, ConfigurationFilesAreReadAndWrittenWithoutTheCurrentFileName)
{
    const std::string existing = m_dir.write("SITE.CFG", "/WITHCRC\r\n");
    handlers.chosen = existing;
    // Set beforehand so that the load can be seen to drop it.
    gMemoryMapValid = true;
    RunMainHandler(c::mnuLoadCfg, handlers);
    EXPECT_EQ(handlers.calls.back(), "readConfigFile " + existing);
    EXPECT_FALSE(gMemoryMapValid);
    EXPECT_TRUE(gCurrentFile.empty());
    EXPECT_TRUE(gDialogFileName.empty());

    // Onto an existing file: No writes nothing, Yes overwrites.
    handlers.calls.clear();
    window.boxAnswer = mbNo;
    RunMainHandler(c::mnuSaveCfg, handlers);
    EXPECT_EQ(window.boxes.back(), existing);
    // The single call is the file dialog; after No, no writeConfigFile follows.
    EXPECT_EQ(handlers.calls.size(), 1u);
    window.boxAnswer = mbYes;
    RunMainHandler(c::mnuSaveCfg, handlers);
    EXPECT_EQ(handlers.calls.back(), "writeConfigFile " + existing);

    handlers.chosen = m_dir.file("NONE.CFG");
    window.boxes.clear();
    RunMainHandler(c::mnuLoadCfg, handlers);
    EXPECT_EQ(window.boxes, std::vector<std::string>{"File not found: " + *handlers.chosen});
    EXPECT_TRUE(gCurrentFile.empty());
}

// Without a list-file name the entry asks for one; a cancelled dialog ends it at once, the download
// file as it was.
TEST_F(MainHandlersTest, CodeCoverageEndsWhenItsFileDialogIsCancelled)
{
    gCodeCoverageEnabled = true;
    gCurrentFile = "APP.H86";
    // A close is waiting, yet the expected calls hold only the dialog: the cancelled entry returns
    // without closing the window.
    gClosePending = true;
    RunMainHandler(c::mnuCodeCoverage, handlers);
    EXPECT_EQ(window.boxes, std::vector<std::string>{"Missing name of CoDeSys listfile"});
    EXPECT_EQ(handlers.calls, std::vector<std::string>{"open Files (*.*)|*.*"});
    EXPECT_TRUE(gCodesysListFile.empty());
    EXPECT_EQ(gCurrentFile, "APP.H86");
}

// The dialogs open without waiting; the boot commands hold the busy state while their dialog runs,
// with a fresh cancel flag. Each then closes the window when a close waited.
TEST_F(MainHandlersTest, TheSettingsDialogsAndBootCommandsThenCloseIfPending)
{
    // The boot calls are recorded with "busy" at the end and the two dialogs without it, so the
    // text itself checks the busy state during the call.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {c::mnuPassword, "showPasswordDialog"},      {c::mnuFileOptions, "showFileOptions"},
        {c::mnuBootClr, "sendBootCommand clr busy"}, {c::mnuBootStp, "sendBootCommand stp busy"},
        {c::mnuBootRun, "sendBootCommand run busy"},
    };
    for (const auto& [entry, call] : cases) {
        SCOPED_TRACE(entry);
        for (const bool pending : {false, true}) {
            handlers.calls.clear();
            gClosePending = pending;
            // A request left over from earlier must not keep an entry from making its call.
            ProgramCancelRequest().request();
            RunMainHandler(entry, handlers);
            std::vector<std::string> expected{call};
            if (pending)
                expected.push_back("closeMainWindow");
            EXPECT_EQ(handlers.calls, expected);
            // Holds for the boot commands too: the busy state is released by the time the handler
            // returns, whether or not a close was pending.
            EXPECT_FALSE(gBusy);
        }
    }
}

} // namespace
} // namespace plclink
