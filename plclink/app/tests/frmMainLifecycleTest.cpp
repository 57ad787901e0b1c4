/*
 * Takes the main window through start-up, closing and the loss of a port, and runs the real
 * program to check its one-instance lock. The start-up is judged by comparing two tables of named
 * texts, one expected and one built from the globals, menus and ports. The closing tests set
 * shared flags such as gBusy, gWelcomeGoodBye and the cancel request, call close() and read the
 * outcome from gClosePending, the windows and the recorded writes. Load, close and the waits can
 * run the event loop inside the call, so timers armed beforehand act or observe while the test
 * itself is blocked.
 */
#include "platform/comm/CommControl.h"
#include "platform/sync/NamedMutex.h"
#include "plclink/app/Screens.h"
#include "plclink/app/frmMain.h"
#include "plclink/app/tests/QuietStart.h"
#include "plclink/image/ImageState.h"
#include "plclink/lifecycle/AppState.h"
#include "plclink/lifecycle/GlobalState.h"
#include "plclink/lifecycle/Lifecycle.h"
#include "plclink/lifecycle/MainState.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/can/CanLink.h"
#include "plclink/link/feedback/BusyHold.h"
#include "plclink/link/feedback/Feedback.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/testing/FreshStateTest.h"
#include "plclink/testing/TestLink.h"
#include "plclink/testing/TestSerialPorts.h"
#include "testsupport/ChildProgram.h"
#include "testsupport/PseudoTerminal.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace plclink;

class frmMainLifecycleTest : public plclink::test::FreshStateTest {
protected:
    // Called by each test instead of SetUp, because the welcome flag differs. The configuration
    // sets gWelcomeGoodBye when Load reads it, so the flag governs the welcome screen and, unless
    // changed later, the good-bye.
    void start(bool welcome)
    {
        window.setStartUpConfig(std::make_unique<plclink::test::RecordingConfig>(written, welcome));
        window.Load();
    }

    // Declared before the window and so destroyed after it: the window refers to the ports, and
    // its configuration writes into the list.
    plclink::test::ProgramFolder folder;
    std::vector<std::string> written;
    test::TestSerialPorts ports;
    frmMain window{ports};
};

// Counts how often a window was shown.
class ShowCounter : public QObject {
public:
    // Counting show events catches a window that is shown and hidden again within one blocking
    // call, which isVisible() afterwards cannot tell. Qt drops the filter when the counter is
    // destroyed.
    explicit ShowCounter(QWidget& watched) { watched.installEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            ++shown;
        // False lets the event go on to the window, so watching does not change what it does.
        return false;
    }
};

// Gives upper-case digits without a prefix, so 327680 becomes "50000". The value must not be
// negative, and a fraction is cut off; 32-bit addresses pass through a double exactly.
std::string hex(double value)
{
    std::ostringstream text;
    text << std::hex << std::uppercase << static_cast<std::uint64_t>(value);
    return text.str();
}

TEST(frmMainFirstStart, GivesExactlyTheDefaultsAndTheWelcomeScreen)
{
    // No fixture here, so the test resets the globals itself, before and after.
    ResetGlobalState();
    // Without DOWNLOAD.CFG and without a recording configuration, the values must come from the
    // program's own defaults.
    plclink::test::ProgramFolder folder(false);
    const std::string& programFolder = AppFolder();
    // Values a previous run could have left: the start-up must not keep any of them.
    gCurrentFile = "OLD.H86";
    gProtocolVariant = pvTricore;
    gWindowVisible = false;
    gWriteConfig = false;
    gLanguage = "ENGLISH";
    test::TestSerialPorts ports;
    frmMain window{ports};
    bool welcomeSeen = false;
    // Fires inside Load, while the welcome screen is waiting. If Load did not run events for half
    // a second, welcomeSeen would still be false at the check below.
    QTimer::singleShot(500, [&] { welcomeSeen = window.about().isVisible() && window.about().OkButton()->isHidden(); });
    window.Load();
    EXPECT_TRUE(welcomeSeen) << "the welcome screen shows without its OK button";
    EXPECT_FALSE(window.about().isVisible());
    // The welcome screen and the about box are the same window, so the button has to come back.
    // isHidden() is asked because isVisible() is false for any child of a closed window.
    EXPECT_FALSE(window.about().OkButton()->isHidden());

    auto on = [&](const char* entry) { return window.menuChecked(entry) ? "checked" : "-"; };
    // Writes base and size, not base and end: "10000/20000" starts at hex 10000 and is hex 20000
    // bytes long.
    auto area = [](const MemoryRange& r) { return hex(r.Base) + "/" + hex(r.Size); };
    // Each row has a label and a text, and a label may cover several values, given in its order.
    // In the "variant" row, "2 32 620 5A0 2 0" means variant 2, download id 32, the CAN ids hex
    // 620 to the PLC and 5A0 from it, a CRC word of 2 bytes and service offset 0. In the port
    // rows, "1 57600,n,8,1 2 1" is the port number, the line settings, the handshaking mode and
    // RTS on.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"gCurrentFile", "NONAME.H86"},
        {"gDialogFileName", ""},
        {"gRtsListFile", ""},
        {"gCodesysListFile", ""},
        {"gLzsIdentity", "NoIdentity"},
        {"gUserIdentity", "NoIdentity"},
        {"gBootstrapFile1", programFolder + "/LD1Z512_32.H86"},
        {"gBootstrapFile2", programFolder + "/LD2Z512_32.H86"},
        {"gBootstrapFile3", programFolder + "/LD3Z512_32.H86"},
        {"gBusy gClosePending ProgramCancelRequest()", "0 0 0"},
        {"Cancel", "Exit"},
        {"gExitCode", "0"},
        {"gActionCommand", "0"},
        {"gAutoAnswer", "0"},
        {"gWriteConfig", "1"},
        {"gCanOpen gRs232PortOpen gUsbPortOpen", "0 0 0"},
        {"gInterface", "0"},
        {"RS232 USB CAN", "checked - -"},
        {"MSComm1", "1 57600,n,8,1 0 0"},
        {"MSComm2", "1 57600,n,8,1 2 1"},
        {"gCanBaudCode", "5"},
        {"gCanIsaInterrupt gCanIsaBase", "1 0"},
        {"gCanBoard", "7"},
        {"gVciVersion", "2"},
        {"gVciRxMask", "FFFF"},
        {"gCanBlockSupport gCanBlockActive", "0 0"},
        {"variant", "2 32 620 5A0 2 0"},
        {"CoDeSys V2.3 C167", "checked"},
        {"scan", "0-127"},
        {"gMotorolaByteOrder", "0"},
        {"gH86LineLen", "16"},
        {"gFileBlockSize", "0"},
        {"With CRC / No CRC", "checked -"},
        {"gPassword", ""},
        {"gStorePassword", "0"},
        {"modes", "0 0 0 0 0 0 0 0 0 0 0"},
        {"Welcome / Good-Bye, Tool Tips", "checked checked"},
        {"Ask before download, Show Command Processing", "- -"},
        {"tool tip", "From PC to PLC"},
        {"gCsvSeparator", ";"},
        {"gMapSelected", "0"},
        {"gBinStartAddress gBinEndAddress", "50000 5FFFF"},
        {"gBankAddress gBanking", "0 0"},
        {"addresses", "0 0 0 0 0"},
        {"gMemoryMapValid gDisableMapReading", "0 0"},
        {"gFileFillSize", "0"},
        {"gLanguage", "GERMAN"},
        {"gWindowVisible", "1"},
        {"gInterfaceReady", "1"},
        {"areas", "0/10000 10000/20000 30000/0 70000/8000 80000/20000 90000/DFE0 9E000/2000 9E000/100 0/0 "
                  "7C000/4000 50000/0 F0000000/2000 0/0 D8018000/1000"},
    };
    // Puts a space before each value but the first, so true, false, true gives "1 0 1".
    auto flags = [](std::initializer_list<bool> values) {
        std::string text;
        for (bool v : values)
            text += (text.empty() ? "" : " ") + std::to_string(v ? 1 : 0);
        return text;
    };
    auto port = [](platform::CommControl& c) {
        return std::to_string(c.CommPort()) + " " + c.Settings() + " " + std::to_string(c.Handshaking()) + " " +
               std::to_string(c.RTSEnable() ? 1 : 0);
    };
    // The comparison goes row by row, so a new row must stand at the same place and under the same
    // label in both tables.
    const std::vector<std::pair<std::string, std::string>> actual = {
        {"gCurrentFile", gCurrentFile},
        {"gDialogFileName", gDialogFileName},
        {"gRtsListFile", gRtsListFile},
        {"gCodesysListFile", gCodesysListFile},
        {"gLzsIdentity", gLzsIdentity},
        {"gUserIdentity", gUserIdentity},
        {"gBootstrapFile1", gBootstrapFile1},
        {"gBootstrapFile2", gBootstrapFile2},
        {"gBootstrapFile3", gBootstrapFile3},
        {"gBusy gClosePending ProgramCancelRequest()",
         flags({gBusy, gClosePending, ProgramCancelRequest().requested()})},
        {"Cancel", window.button("Cancel")->text().toStdString()},
        {"gExitCode", std::to_string(gExitCode)},
        {"gActionCommand", flags({gActionCommand})},
        {"gAutoAnswer", std::to_string(gAutoAnswer)},
        {"gWriteConfig", flags({gWriteConfig})},
        {"gCanOpen gRs232PortOpen gUsbPortOpen", flags({gCanOpen, gRs232PortOpen, gUsbPortOpen})},
        {"gInterface", std::to_string(gInterface)},
        {"RS232 USB CAN", std::string(on("mnuRS232")) + " " + on("mnuUSB") + " " + on("mnuCAN")},
        {"MSComm1", port(ports.MSComm1())},
        {"MSComm2", port(ports.MSComm2())},
        {"gCanBaudCode", std::to_string(gCanBaudCode)},
        {"gCanIsaInterrupt gCanIsaBase", std::to_string(gCanIsaInterrupt) + " " + std::to_string(gCanIsaBase)},
        {"gCanBoard", std::to_string(gCanBoard)},
        {"gVciVersion", std::to_string(gVciVersion)},
        {"gVciRxMask", hex(gVciRxMask)},
        {"gCanBlockSupport gCanBlockActive", flags({gCanBlockSupport, TestLink().canBlockActive})},
        {"variant", std::to_string(gProtocolVariant) + " " + std::to_string(gDownloadId) + " " +
                        hex(CanIdsOf(gProtocolVariant, gDownloadId).toPlc) + " " +
                        hex(CanIdsOf(gProtocolVariant, gDownloadId).fromPlc) + " " +
                        std::to_string(TestLink().crcWordSize()) + " " +
                        std::to_string(ServiceOffsetOf(gProtocolVariant))},
        {"CoDeSys V2.3 C167", on("mnuProtSystem2")},
        {"scan", gScanFrom + "-" + gScanTo},
        {"gMotorolaByteOrder", flags({gMotorolaByteOrder})},
        {"gH86LineLen", std::to_string(gH86LineLen)},
        {"gFileBlockSize", hex(gFileBlockSize)},
        {"With CRC / No CRC", std::string(on("mnuWithCRC")) + " " + on("mnuNoCRC")},
        {"gPassword", gPassword},
        {"gStorePassword", flags({gStorePassword})},
        {"modes", flags({gDebugMode, gServiceMode, gShowGotoCommands, gShowMemorySettings, gShowCommandProcessing,
                         gComDumpEnabled, gTraceEnabled, gBreakpointsEnabled, gCodeCoverageEnabled, gSerTerminalEnabled,
                         gShowH86LineLen})},
        {"Welcome / Good-Bye, Tool Tips", std::string(on("mnuWelcomeGoodBye")) + " " + on("mnuToolTips")},
        {"Ask before download, Show Command Processing",
         std::string(on("mnuAskBeforeDownload")) + " " + on("mnuShowCommands")},
        {"tool tip", window.button("Download")->toolTip().toStdString()},
        {"gCsvSeparator", gCsvSeparator},
        {"gMapSelected", std::to_string(gMapSelected)},
        {"gBinStartAddress gBinEndAddress", hex(gBinStartAddress) + " " + hex(gBinEndAddress)},
        {"gBankAddress gBanking", hex(gBankAddress) + " " + flags({gBanking})},
        {"addresses", hex(gStatisticAddress) + " " + hex(gSystemDataAddress) + " " + hex(gCommSettingsAddress) + " " +
                          hex(gSystemLogAddress) + " " + hex(gSystemLogSize)},
        {"gMemoryMapValid gDisableMapReading", flags({gMemoryMapValid, gDisableMapReading})},
        {"gFileFillSize", hex(gFileFillSize)},
        {"gLanguage", gLanguage},
        {"gWindowVisible", flags({gWindowVisible})},
        {"gInterfaceReady", flags({gInterfaceReady})},
        {"areas", area(gBootArea) + " " + area(gLzsArea) + " " + area(gUserProgramArea) + " " + area(gUserFlashArea) +
                      " " + area(gRamArea) + " " + area(gDataArea) + " " + area(gMemoryArea) + " " +
                      area(gMemoryRetainArea) + " " + area(gVarRetainArea) + " " + area(gDataFlashArea) + " " +
                      area(gFileFlashArea) + " " + area(gEepromArea) + " " + area(gApplcArea) + " " +
                      area(gPlcParameterArea)},
    };
    EXPECT_EQ(actual, expected);
    EXPECT_TRUE(gDlFile.Enabled);
    // Keeps the start-up's values from reaching tests that run later in this process.
    ResetGlobalState();
}

struct ShutDownCase {
    bool busy, welcome, visible, cancelSet;
};

TEST_F(frmMainLifecycleTest, ShutDownMatrix)
{
    start(false);
    // Each bit of the counter is one flag, so 0 to 15 covers all combinations. 6 is binary 0110:
    // idle, welcome on, visible, no cancel, so the good-bye shows and waits. 14 adds the cancel:
    // it still shows but does not wait. 7 adds busy to 6: the close is refused and nothing is
    // written.
    for (int bits = 0; bits < 16; ++bits) {
        const ShutDownCase c{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0};
        SCOPED_TRACE(testing::Message() << "busy " << c.busy << " welcome " << c.welcome << " visible " << c.visible
                                        << " cancel " << c.cancelSet);
        // One window serves all passes, so what the last pass left is undone first: its writes,
        // the hidden window, the flags and a pending close.
        written.clear();
        window.show();
        gWelcomeGoodBye = c.welcome;
        gWindowVisible = c.visible;
        gBusy = c.busy;
        ProgramCancelRequest().set(c.cancelSet);
        gClosePending = false;
        ShowCounter goodBye(window.goodBye());
        bool eventsRanInside = false;
        QTimer later;
        later.setSingleShot(true);
        QObject::connect(&later, &QTimer::timeout, [&] { eventsRanInside = true; });
        // Can fire only if close() itself runs events for 1.5 seconds, which tells the good-bye
        // wait from a brief handling of events.
        later.start(1500);

        const bool closed = window.close();

        // Visibility is left out on purpose: with gWindowVisible off the good-bye screen is not
        // shown, yet the wait still takes place.
        const bool waits = !c.busy && c.welcome && !c.cancelSet;
        EXPECT_EQ(closed, !c.busy);
        EXPECT_EQ(gClosePending, c.busy);
        EXPECT_EQ(goodBye.shown, !c.busy && c.welcome && c.visible ? 1 : 0);
        // A refused close writes nothing, and a completed one writes the configuration exactly
        // once, into the program folder.
        EXPECT_EQ(written,
                  c.busy ? std::vector<std::string>{} : std::vector<std::string>{AppFolder() + "/DOWNLOAD.CFG"});
        EXPECT_EQ(eventsRanInside, waits) << "the good-bye wait";
        EXPECT_FALSE(window.goodBye().isVisible());
        if (c.busy) {
            EXPECT_TRUE(ProgramCancelRequest().requested());
        }
        later.stop();
        // The last pass, 15, is a busy one; without this the window would be torn down with an
        // operation still marked as running.
        gBusy = false;
    }
}

TEST_F(frmMainLifecycleTest, NoWriteConfigLeavesTheFileAlone)
{
    start(false);
    window.show();
    // Cleared only after start(), because Load switches the flag on again.
    gWriteConfig = false;
    EXPECT_TRUE(window.close());
    EXPECT_TRUE(written.empty());
}

// An operation of a main-window handler, faked: it runs until cancelled, then the handler closes the
// window when a close waited.
TEST_F(frmMainLifecycleTest, ClosingDuringALongOperationStopsItThenCloses)
{
    start(false);
    window.show();
    bool refused = false;
    // Runs from within the waiting loop below, as a user's click during a transfer would. The
    // close must fail and the window stay on screen.
    QTimer::singleShot(50, [&] { refused = !window.close() && window.isVisible(); });
    // Held in an optional so that it can be released in the middle of the test, before the waiting
    // close is carried out.
    std::optional<BusyHold> busy(std::in_place, InstalledFeedback());
    // Nothing here sets the request; only the refused close does. waitMs has to process events, or
    // the timer with that close would never run.
    while (!ProgramCancelRequest().requested())
        InstalledFeedback().waitMs(10);
    // Must come before CloseIfPending: while the hold lasts, a close would be refused again.
    busy.reset();
    EXPECT_TRUE(refused);
    EXPECT_TRUE(gClosePending);
    EXPECT_TRUE(written.empty()) << "nothing is written while the operation runs";
    CloseIfPending(window);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(written.size(), 1u);
}

TEST_F(frmMainLifecycleTest, ExitSetsCancelSoTheGoodByeDoesNotWait)
{
    // With the welcome flag on, a plain close of the idle window would wait at the good-bye. The
    // menu entry sets the cancel request first, and that skips the wait.
    start(true);
    window.show();
    bool eventsRanInside = false;
    // Owned here, so that a shot still due when the test ends dies with it instead of firing into a
    // later test's waits.
    QTimer probe;
    probe.setSingleShot(true);
    QObject::connect(&probe, &QTimer::timeout, [&] { eventsRanInside = true; });
    probe.start(1500);
    window.menuEntry("mnuExit")->trigger();
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(ProgramCancelRequest().requested());
    // Read before the events below are processed, so only what ran inside the trigger counts.
    EXPECT_FALSE(eventsRanInside);
    QApplication::processEvents();
}

// The good-bye screen's click ends the wait; the about box's close clears or sets the cancel request.
TEST_F(frmMainLifecycleTest, TheScreensSetTheCancelFlag)
{
    start(false);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // Sent straight to the screen, which does not have to be shown for its handler to set the
    // request.
    QApplication::sendEvent(&window.goodBye(), &press);
    EXPECT_TRUE(ProgramCancelRequest().requested());

    window.about().show();
    // The click above left a request standing, so this idle close shows that it is withdrawn.
    window.about().close();
    EXPECT_FALSE(ProgramCancelRequest().requested());
    EXPECT_FALSE(window.about().isVisible());

    window.about().show();
    gBusy = true;
    // While busy, OK turns into a cancel: the request is set and the box stays open. Once gBusy is
    // cleared, the same button closes it.
    window.about().OkButton()->click();
    EXPECT_TRUE(ProgramCancelRequest().requested());
    EXPECT_TRUE(window.about().isVisible());
    gBusy = false;
    window.about().OkButton()->click();
    EXPECT_FALSE(window.about().isVisible());
    EXPECT_EQ(window.about().findChild<QLabel*>("Label3")->text(), "Version 01.00.00");
}

// A pulled USB adapter: its port event waits on Timer2, so a receive time-out running on Timer1 goes on.
TEST_F(frmMainLifecycleTest, ACtsChangeReportsTheLostPortWithoutDisturbingTimer1)
{
    start(false);
    QString warning;
    auto adapter = std::make_unique<testsupport::PseudoTerminal>();
    const std::string device = adapter->slavePath();
    // Maps COM7 to the pseudo-terminal, so the serial control opens it like a real adapter. The
    // mapping is not tied to this fixture, so the test removes it at the end.
    platform::setComPortPath(7, device);
    ports.MSComm2().setCommPort(7);
    ASSERT_TRUE(ports.MSComm2().setPortOpen(true)) << ports.MSComm2().lastError();
    // Set by hand because the port was opened directly on the control; the check at the end needs
    // it to start as true.
    gUsbPortOpen = true;
    // Stands for a receive under way on Timer1. At 60 seconds it is far longer than the port
    // event's own wait, so it must still be running when the warning comes.
    InstalledFeedback().startTimeout(60000);
    QElapsedTimer clock;
    // Starts the clock and pulls the adapter in one step, once the loop below processes events, so
    // the elapsed time counts from the loss.
    QTimer::singleShot(0, [&] {
        clock.start();
        adapter.reset();
    });
    // Arms itself again every 10 ms until a message box is up. The text has to be taken before the
    // click, which closes the box and lets the blocked loop below go on.
    std::function<void()> pressOk = [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            warning = box->text();
            box->button(QMessageBox::Ok)->click();
            return;
        }
        QTimer::singleShot(10, pressOk);
    };
    QTimer::singleShot(10, pressOk);
    // Ends with the warning or, should none come, with the 60-second time-out, so a failure does
    // not hang the run.
    while (warning.isEmpty() && !gTimer1Elapsed)
        InstalledFeedback().processWindowEvents();
    EXPECT_EQ(warning, QString::fromStdString("Com Port Error: " + device + ": no such device"));
    // The port event holds the report back for at least 3 seconds after the loss. That wait would
    // have replaced the receive time-out had it used Timer1.
    EXPECT_GE(clock.elapsed(), 3000);
    EXPECT_FALSE(gTimer1Elapsed) << "the receive time-out still runs";
    EXPECT_TRUE(window.timerRunning(MainTimer::Timer1));
    QApplication::processEvents();
    EXPECT_FALSE(gInterfaceReady);
    EXPECT_FALSE(gUsbPortOpen);
    platform::clearComPortPaths();
}

TEST(PlcLinkProgram, ASecondInstanceExitsOneAtOnceAndSaysSo)
{
    testsupport::TempDir runtime("plclink_instance");
    const QByteArray previous = qgetenv("XDG_RUNTIME_DIR");
    // Set in this process before the lock is taken and passed to the child as well, so both look
    // for the lock in the same temporary folder, apart from any instance already running on the
    // machine.
    qputenv("XDG_RUNTIME_DIR", runtime.path().string().c_str());
    // The test itself plays the first instance; the lock must be held for as long as the child
    // runs.
    const auto first = platform::NamedMutex::tryAcquire("PlcLink");
    ASSERT_NE(first, nullptr);
    QProcess second;
    second.setProcessEnvironment(testsupport::childEnvironment(runtime.path().string()));
    second.start(PLCLINK_BIN, {});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_NE(second.readAllStandardError().indexOf("another instance is running"), -1);
    qputenv("XDG_RUNTIME_DIR", previous);
}

// A runtime folder that is not there is told as such, not as another instance.
TEST(PlcLinkProgram, ALockThatCannotBeMadeExitsOneAndSaysWhy)
{
    testsupport::TempDir folder("plclink_no_runtime");
    // Never created, so the lock file has no folder to go into.
    const std::string runtime = (folder.path() / "gone").string();
    QProcess run;
    run.setProcessEnvironment(testsupport::childEnvironment(runtime));
    run.start(PLCLINK_BIN, {"/IDENTITY"});
    ASSERT_TRUE(run.waitForFinished(30000));
    EXPECT_EQ(run.exitCode(), 1);
    const QString err = QString::fromLocal8Bit(run.readAllStandardError());
    // Both lock failures exit with 1, so only the message tells them apart. It must name the full
    // path and the system's reason.
    EXPECT_TRUE(err.contains(QString::fromStdString("PlcLink: cannot take the one-instance lock " + runtime +
                                                    "/PlcLink.lock: No such file or directory")))
        << err.toStdString();
    EXPECT_FALSE(err.contains("another instance")) << err.toStdString();
}

} // namespace
