/*
 * Checks the main window from the side of the link code: its state after start-up, then status
 * text, progress, waits, serial and CAN traffic, cancelling and message boxes. Many cases call
 * InstalledFeedback() and read the effect back from the widgets of frmMain, which covers the path
 * from a link call to what the user sees. The fixture loads the window without showing it, so
 * cases that depend on layout or on closing show it themselves. Modal boxes and waits run nested
 * event loops, and work that must happen inside them is queued with a timer beforehand.
 */
#include "plclink/app/StatusTextPanel.h"
#include "plclink/app/frmMain.h"
#include "plclink/app/tests/QuietStart.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/can/CanLink.h"
#include "plclink/link/feedback/BusyHold.h"
#include "plclink/link/feedback/ControlNames.h"
#include "plclink/link/feedback/Feedback.h"
#include "plclink/link/feedback/MessageBoxes.h"
#include "plclink/link/protocol/Interface.h"
#include "plclink/link/protocol/Requests.h"
#include "plclink/link/serial/SerialReads.h"
#include "plclink/testing/CanTestBus.h"
#include "plclink/testing/FreshStateTest.h"
#include "plclink/testing/TestLink.h"
#include "plclink/testing/TestSerialPorts.h"
#include "sim/controller/ControllerSim.h"
#include "testsupport/PseudoTerminal.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using namespace plclink;

class frmMainTest : public plclink::test::FreshStateTest {
protected:
    void SetUp() override
    {
        window.setStartUpConfig(std::make_unique<plclink::test::RecordingConfig>(written));
        window.Load();
    }

    // The lookup goes by object name, and findChild gives null when there is no such child; the
    // status bar case asserts this before it uses the pointer.
    QLineEdit* counter() const { return window.findChild<QLineEdit*>("Counter"); }
    QProgressBar* progressBar() const { return window.findChild<QProgressBar*>("ProgressBar1"); }

    // The order matters as the window is given ports and its config is given written: both are
    // built before it and destroyed after it.
    plclink::test::ProgramFolder folder;
    std::vector<std::string> written;
    test::TestSerialPorts ports;
    frmMain window{ports};
};

// Presses `button` on the next modal message box and tells what the box showed.
struct BoxSeen {
    // Filled just before the box closes, so the values stay readable once the box is gone.
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
};

// Call this before the statement that opens the box, since that statement blocks until the box is
// closed. The press then runs inside the box's own event loop. The caller's seen is held by
// reference and must live until then. The box must offer the given button, because
// QMessageBox::button returns null for one it lacks; with viaEscape the button is not used.
void pressOnNextBox(QMessageBox::StandardButton button, BoxSeen& seen, bool viaEscape = false)
{
    QTimer::singleShot(0, [button, &seen, viaEscape] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            // The timer can fire before the box is up, so the press queues itself again until a
            // message box is the active modal widget.
            pressOnNextBox(button, seen, viaEscape);
            return;
        }
        seen = {box->windowTitle(), box->text(), box->icon(), static_cast<int>(box->buttons().size())};
        // reject is what Escape leads to, so the box itself decides which answer that means.
        if (viaEscape)
            box->reject();
        else
            box->button(button)->click();
    });
}

// The start-up sets up what the link uses: buttons, status bar, timers, menus, ports and state.
TEST_F(frmMainTest, TheCommandButtonsStartEnabledAndCancelReadsExit)
{
    EXPECT_EQ(window.windowTitle(), "DOWNLOAD");
    for (const char* name : {"Download", "Upload", "Verify", "Run", "Stop", "Identity"}) {
        SCOPED_TRACE(name);
        // The check must stop the test here, as the next lines use the pointer.
        ASSERT_NE(window.button(name), nullptr);
        EXPECT_EQ(window.button(name)->text(), name);
        EXPECT_TRUE(window.button(name)->isEnabled());
    }
    ASSERT_NE(window.button("Cancel"), nullptr);
    // The caption follows the busy state: Exit while idle, Cancel while a BusyHold lives.
    EXPECT_EQ(window.button("Cancel")->text(), "Exit");
}

TEST_F(frmMainTest, TheStatusBarHoldsTheCounterAndTheProgressInTheirPanels)
{
    auto* bar = window.findChild<QStatusBar*>("sbStatusBar");
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(counter(), nullptr);
    ASSERT_NE(progressBar(), nullptr);
    EXPECT_EQ(counter()->parentWidget(), bar);
    EXPECT_EQ(progressBar()->parentWidget(), bar);
    // The panels get their final positions once the window is shown and its events have run; the
    // geometry compared below is meaningless before that.
    window.show();
    QApplication::processEvents();
    auto* counterPanel = bar->findChild<QWidget*>("sbStatusBarPanel2");
    auto* progressPanel = bar->findChild<QWidget*>("sbStatusBarPanel3");
    ASSERT_NE(counterPanel, nullptr);
    ASSERT_NE(progressPanel, nullptr);
    EXPECT_TRUE(counterPanel->isVisible());
    EXPECT_TRUE(progressPanel->isVisible());
    // Both fields are children of the bar laid over their panels, so they take over the panel's x
    // and width. A bar 24 high gives a field from y 4 with height 18, which leaves 2 below it.
    EXPECT_EQ(counter()->geometry(), QRect(counterPanel->x(), 4, counterPanel->width(), bar->height() - 6));
    EXPECT_EQ(progressBar()->geometry(), QRect(progressPanel->x(), 4, progressPanel->width(), bar->height() - 6));
    EXPECT_TRUE(counter()->isReadOnly());
    EXPECT_FALSE(counter()->hasFrame());
    // The mask drops the vertical flag that the alignment may hold as well.
    EXPECT_EQ(counter()->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    EXPECT_EQ(counter()->text(), "");
    EXPECT_FALSE(counter()->isHidden());
    // After start-up the progress bar is visible at 0, whereas the end of a transfer hides it.
    EXPECT_FALSE(progressBar()->isHidden());
    EXPECT_EQ(progressBar()->value(), 0);
}

TEST_F(frmMainTest, NoTimerRunsAfterTheStartUp)
{
    for (auto t : {MainTimer::Timer1, MainTimer::Timer2, MainTimer::Timer3})
        EXPECT_FALSE(window.timerRunning(t));
}

TEST_F(frmMainTest, TheMenusHoldEveryEntryWithCrcAndToolTipsChecked)
{
    // Tests presence alone; the comparison with the shared name table further down also catches
    // surplus entries.
    for (const char* entry : {"mnuProtSystem1",
                              "mnuProtSystem2",
                              "mnuProtSystem3",
                              "mnubar4",
                              "mnuProtSystem3m",
                              "mnuProtSystem3s",
                              "mnuBar10",
                              "mnuGotoBootloader",
                              "mnuGotoRuntimeSystem",
                              "mnuGotoBootstrapLoader",
                              "mnuShowCommands",
                              "mnuTargetId",
                              "mnuSystemData",
                              "mnuSystemStatistic",
                              "mnuSerTerminal",
                              "mnuComDump",
                              "mnuTrace",
                              "mnuBreakpoint",
                              "mnuCodeCoverage",
                              "mnuFileSystem",
                              "mnuBar1",
                              "mnuLgToTxt",
                              "mnuMemorySettings",
                              "mnuH86LineLen",
                              "mnuBootstrap",
                              "mnuBootstrapAuto",
                              "mnuNoCRC",
                              "mnuToolTips"})
        EXPECT_NE(window.menuEntry(entry), nullptr) << entry;
    EXPECT_EQ(window.menuEntry("mnuNoCRC")->text(), "No CRC");
    EXPECT_EQ(window.menuEntry("mnuToolTips")->text(), "Tool Tips");
    EXPECT_TRUE(window.menuChecked("mnuWithCRC"));
    EXPECT_FALSE(window.menuChecked("mnuNoCRC"));
    EXPECT_TRUE(window.menuChecked("mnuToolTips"));
    EXPECT_EQ(window.button("Download")->toolTip(), "From PC to PLC") << "start-up applies the checked tool tips";
    EXPECT_EQ(window.button("Stop")->toolTip(), "Stop the application program");
}

TEST_F(frmMainTest, ThePortsStartWithTheirControlsDefaults)
{
    EXPECT_EQ(ports.MSComm1().CommPort(), 1);
    // The string gives the baud rate, no parity, 8 data bits and 1 stop bit.
    EXPECT_EQ(ports.MSComm1().Settings(), "57600,n,8,1");
    EXPECT_EQ(ports.MSComm1().Handshaking(), platform::comNone);
    EXPECT_FALSE(ports.MSComm1().RTSEnable());
    EXPECT_EQ(ports.MSComm2().CommPort(), 1);
    EXPECT_EQ(ports.MSComm2().Settings(), "57600,n,8,1");
    // Here the ports differ: the first starts without handshaking and with RTS off, the second
    // with RTS handshaking and the line on.
    EXPECT_EQ(ports.MSComm2().Handshaking(), platform::comRTS);
    EXPECT_TRUE(ports.MSComm2().RTSEnable());
}

TEST_F(frmMainTest, TheLinkIsReadyAndIdleAfterTheStartUp)
{
    EXPECT_FALSE(gBusy);
    EXPECT_FALSE(ProgramCancelRequest().requested());
    EXPECT_TRUE(gInterfaceReady);
    EXPECT_EQ(gProtocolVariant, pvC167);
}

TEST_F(frmMainTest, HelpersDriveStatusBusyStateAndProgress)
{
    InstalledFeedback().showStatus(std::string(60, 'w'));
    // The 60 characters become the first 55 plus the five of the " ... " ending, so the stored
    // text is 60 long again.
    EXPECT_EQ(window.statusPanel()->text().toStdString(), std::string(55, 'w') + " ... ");
    window.show();
    QApplication::processEvents();
    // This is a second shortening, made for display with the ellipsis character. It depends on the
    // panel's width, hence the show above, and leaves text() as it was.
    EXPECT_TRUE(window.statusPanel()->shownText().contains(QChar(0x2026))) << "shortened to the panel";
    EXPECT_EQ(window.statusPanel()->toolTip(), window.statusPanel()->text()) << "and shown whole on the pointer";
    InstalledFeedback().showStatus("Verifying");
    EXPECT_EQ(window.statusPanel()->shownText(), "Verifying");
    // A text that fits is shown whole, so the tip of the longer one before it has to be cleared.
    EXPECT_EQ(window.statusPanel()->toolTip(), "");

    // Held in an optional so that the busy state can be ended in the middle of the test while the
    // window lives on.
    std::optional<BusyHold> busy(std::in_place, InstalledFeedback());
    for (const char* name : {"Download", "Upload", "Verify", "Run", "Stop", "Identity"})
        EXPECT_FALSE(window.button(name)->isEnabled()) << name;
    // Cancel has to stay usable, since it is the user's way to stop a running command.
    EXPECT_TRUE(window.button("Cancel")->isEnabled());
    EXPECT_EQ(window.button("Cancel")->text(), "Cancel");

    // The start call carries the total and the file name, the advance call the bytes: the bar gets
    // the range 5000 and moves from 0 to 1000, while the status text stays that of the start.
    InstalledFeedback().showTransferProgress(gProtocolVariant, psLoadStart, 5000, "APP.H86");
    InstalledFeedback().showTransferProgress(gProtocolVariant, psAdvance, 1000, "");
    EXPECT_EQ(window.statusPanel()->text(), "Loading 5000 Bytes  APP.H86");
    EXPECT_EQ(progressBar()->maximum(), 5000);
    EXPECT_EQ(progressBar()->value(), 1000);
    // The counter text has a blank before the number.
    EXPECT_EQ(counter()->text(), " 1000");
    EXPECT_FALSE(progressBar()->isHidden());
    // The end call clears the counter and the status text and hides the bar, so nothing of this
    // transfer is left for the next one.
    InstalledFeedback().showTransferProgress(gProtocolVariant, psEnd, 0, "");
    EXPECT_TRUE(progressBar()->isHidden());
    EXPECT_EQ(counter()->text(), "");
    EXPECT_EQ(window.statusPanel()->text(), "");

    // Ending the hold enables the commands again and turns the caption back.
    busy.reset();
    EXPECT_TRUE(window.button("Download")->isEnabled());
    EXPECT_EQ(window.button("Cancel")->text(), "Exit");

    window.setBusyPointer(true);
    EXPECT_EQ(window.cursor().shape(), Qt::WaitCursor);
    window.setBusyPointer(false);
    EXPECT_EQ(window.cursor().shape(), Qt::ArrowCursor);

    window.setMenuVisible("mnuTrace", false);
    EXPECT_FALSE(window.menuEntry("mnuTrace")->isVisible());
    window.setToolTip("Download", "From PC to PLC");
    EXPECT_EQ(window.button("Download")->toolTip(), "From PC to PLC");
}

// Start-up computes the CAN identifiers of node 32, so the first login over CAN goes to that node's
// identifier at once and the controller answers its first request.
TEST_F(frmMainTest, TheFirstCanLoginGoesToTheStartUpNode)
{
    EXPECT_EQ(gDownloadId, 32);
    // Node 32 is 0x20, and both identifiers contain it: 0x600 + 0x20 = 0x620 towards the
    // controller and 0x580 + 0x20 = 0x5A0 back.
    EXPECT_EQ(CanIdsOf(TestLink()).toPlc, 0x620);
    EXPECT_EQ(CanIdsOf(TestLink()).fromPlc, 0x5A0);

    // The peer joins the bus before the controller and the login, so the first frames it receives
    // are the first ones of the connection.
    plclink::test::CanPeer bus;
    sim::controller::ControllerSim controller(sim::controller::ControllerConfig{});
    ASSERT_TRUE(controller.startCan(plclink::test::testBusName(), false, "virtualcan"));
    // These globals select the CAN path and have to be set before ConnectToController runs. The
    // identifiers are left as the start-up computed them.
    gInterface = ifCan;
    gCanBoard = 0;
    gVciVersion = 1;
    ByteArray response;
    EXPECT_TRUE(ConnectToController(TestLink(), response));
    // The link is closed before the controller it talks to is stopped.
    CloseAllInterfaces(TestLink());
    controller.stop();

    // The peer has kept the frames, so they can still be read after both sides are closed.
    const auto frames = bus.receive(2);
    // Must stop the test on a wrong count, because the frames are indexed next.
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].id, 0x620u) << "the login request";
    EXPECT_EQ(frames[1].id, 0x5A0u) << "the controller's first answer";
}

TEST_F(frmMainTest, TheMenuTableHoldsExactlyTheSharedEntryNames)
{
    std::set<std::string> entries;
    // The search also finds actions that Qt creates itself, such as the one standing for a menu,
    // so the prefix picks out the program's entries.
    for (const QAction* action : window.menuBar()->findChildren<QAction*>())
        if (action->objectName().startsWith("mnu"))
            entries.insert(action->objectName().toStdString());
    // Sets ignore the order but not the content: a missing entry fails the test just as a surplus
    // one does.
    EXPECT_EQ(entries, std::set<std::string>(controls::kMenuEntries.begin(), controls::kMenuEntries.end()));
}

// Gathers the program's error messages while it lives.
class CriticalMessages {
public:
    CriticalMessages()
    {
        // A Qt message handler is a plain function without an object, so record finds the list
        // through this static pointer. It is set before the handler is installed, and one object
        // at a time can gather.
        s_seen = &texts;
        s_previous = qInstallMessageHandler(&record);
    }
    ~CriticalMessages()
    {
        // The old handler goes back first; after that no new message is sent to record and the
        // pointer can be cleared.
        qInstallMessageHandler(s_previous);
        s_seen = nullptr;
    }
    // A copy would put the old handler back a second time and clear the pointer while the original
    // still gathers.
    CriticalMessages(const CriticalMessages&) = delete;
    CriticalMessages& operator=(const CriticalMessages&) = delete;

    std::vector<std::string> texts;

private:
    static void record(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        // Messages of other types are dropped here and not passed on to the previous handler.
        if (type == QtCriticalMsg && s_seen)
            s_seen->push_back(text.toStdString());
    }
    static inline std::vector<std::string>* s_seen = nullptr;
    static inline QtMessageHandler s_previous = nullptr;
};

TEST_F(frmMainTest, AnUnknownControlNameIsReported)
{
    CriticalMessages messages;
    window.setMenuChecked("mnuNoSuchEntry", true);
    // An unknown entry counts as not checked, besides being reported.
    EXPECT_FALSE(window.menuChecked("mnuNoSuchEntry"));
    window.setMenuVisible("mnuNoSuchEntry", false);
    window.setToolTip("NoSuchButton", "tip");
    // The reports are expected in the order of the calls, one for each, naming the method and the
    // control.
    EXPECT_EQ(messages.texts, (std::vector<std::string>{
                                  "frmMain::setMenuChecked: no menu entry named \"mnuNoSuchEntry\"",
                                  "frmMain::menuChecked: no menu entry named \"mnuNoSuchEntry\"",
                                  "frmMain::setMenuVisible: no menu entry named \"mnuNoSuchEntry\"",
                                  "frmMain::setToolTip: no button named \"NoSuchButton\"",
                              }));
    // RefreshButton belongs to the list file window and not to this one, yet its name has to be
    // accepted here.
    window.setToolTip(controls::RefreshButton, "tip");
    window.setMenuChecked(controls::mnuNoCRC, true);
    EXPECT_TRUE(window.menuChecked(controls::mnuNoCRC));
    EXPECT_EQ(messages.texts.size(), 4u) << "known names are not reported";
}

TEST_F(frmMainTest, CancelSetsTheCancelFlagWhileBusyAndClosingIsRefused)
{
    // The window is shown first, or the visibility checks below could not tell a refused close
    // from a window that was never open.
    window.show();
    std::optional<BusyHold> busy(std::in_place, InstalledFeedback());
    // While busy the button raises the cancel request and leaves the window open.
    window.button("Cancel")->click();
    EXPECT_TRUE(ProgramCancelRequest().requested());
    EXPECT_TRUE(window.isVisible());

    // Cleared so that the next request can come from close() alone.
    ProgramCancelRequest().clear();
    // close() returns false when the window refuses the close event; the attempt still counts as a
    // wish to cancel.
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(ProgramCancelRequest().requested());
    EXPECT_TRUE(window.isVisible());

    busy.reset();
    // The same button closes the window now that nothing is busy.
    window.button("Cancel")->click();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(frmMainTest, WaitsRunOnTheWindowTimersAndKeepEventsFlowing)
{
    QElapsedTimer clock;
    clock.start();
    bool tickedInside = false;
    // Fires about 5 ms into the outer wait and starts a 10 ms wait inside it. That happens only if
    // the outer wait keeps events running, and the inner one must not cut the outer 60 ms short.
    QTimer::singleShot(5, [&] {
        InstalledFeedback().waitMs(10);
        tickedInside = true;
    });
    InstalledFeedback().waitMs(60);
    EXPECT_TRUE(tickedInside);
    // The outer wait gets its remaining time back in whole milliseconds of the tick.
    EXPECT_GE(clock.elapsed(), 59);
    // Both waits are over, so the timer they share must not be left armed.
    EXPECT_FALSE(window.timerRunning(MainTimer::Timer1));

    clock.restart();
    InstalledFeedback().waitMsTimer2(20);
    // Nothing is nested here, so the full 20 ms are required without the rounding allowed above.
    EXPECT_GE(clock.elapsed(), 20);
}

TEST_F(frmMainTest, EventProcessingReturnsWithoutAnArmedTimer)
{
    // Long serial time-outs watch the clock with no timer armed; each pass must come back.
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 3; ++i)
        window.processEvents();
    // The bound is loose on purpose: it tells a pass that comes back from one that blocks and says
    // nothing about speed.
    EXPECT_LT(clock.elapsed(), 2000);
}

TEST_F(frmMainTest, BootstrapReadOverAPseudoTerminalOnTheRealEventLoop)
{
    testsupport::PseudoTerminal loader;
    // Port number 3 is pointed at the pseudo terminal before the port is opened, since opening
    // needs the path.
    platform::setComPortPath(3, loader.slavePath());
    ports.MSComm1().setCommPort(3);
    ASSERT_TRUE(ports.MSComm1().setPortOpen(true)) << ports.MSComm1().lastError();
    // The bytes are written from a timer while the read below is already waiting, so the read has
    // to keep the event loop running to see them.
    QTimer::singleShot(20, [&] { loader.write("Boot ok#"); });
    ByteArray answer;
    EXPECT_TRUE(ReadSerialUntilHash(TestLink(), answer, 12000));
    // The closing hash is part of the answer.
    EXPECT_EQ(std::string(answer.begin(), answer.end()), "Boot ok#");
    ports.MSComm1().setPortOpen(false);
    // The path table is not part of the fixture, so it is cleared here, after the port that used
    // it is closed.
    platform::clearComPortPaths();
}

// The window system adds the toolkit's display name to every caption when the program sets one:
// "DOWNLOAD  APP.H86" would read "DOWNLOAD  APP.H86 — DOWNLOAD". Boxes carry the program's title.
TEST_F(frmMainTest, CaptionsAreTheWindowsOwnAndBoxesCarryTheProgramsTitle)
{
    // Qt gives the application name as the display name when none was set, so equality means the
    // program set no other one.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    BoxSeen seen;
    pressOnNextBox(QMessageBox::Ok, seen);
    window.messageBox("Not found", vbOKOnly, "");
    EXPECT_EQ(seen.title, "DOWNLOAD");
}

TEST_F(frmMainTest, MessageBoxesCarryTheTitleIconAndButtons)
{
    BoxSeen seen;
    pressOnNextBox(QMessageBox::Ok, seen);
    // The answer comes back as text; 1 is the number of the OK button in Visual Basic.
    EXPECT_EQ(InstalledFeedback().showWarning("Com Port Error"), "1");
    EXPECT_EQ(seen.title, "DOWNLOAD");
    EXPECT_EQ(seen.text, "Com Port Error");
    EXPECT_EQ(seen.icon, QMessageBox::Warning);
    EXPECT_EQ(seen.buttons, 1);

    pressOnNextBox(QMessageBox::No, seen);
    // Button set and icon travel in one number, joined by a bitwise or.
    EXPECT_EQ(InstalledFeedback().askUser("Overwrite?", vbYesNo | vbQuestion), mbNo);
    EXPECT_EQ(seen.icon, QMessageBox::Question);
    EXPECT_EQ(seen.buttons, 2);

    pressOnNextBox(QMessageBox::Retry, seen);
    EXPECT_EQ(InstalledFeedback().askUser("Again?", vbAbortRetryIgnore), mbRetry);
    // The box before this one left Question in seen, so NoIcon can only come from the new box.
    EXPECT_EQ(seen.icon, QMessageBox::NoIcon);

    // Yes is passed but not pressed, as the last argument closes the box the Escape way.
    pressOnNextBox(QMessageBox::Yes, seen, true);
    EXPECT_EQ(InstalledFeedback().askUser("Overwrite?", vbYesNo), mbNo) << "closing a question never answers Yes";
    pressOnNextBox(QMessageBox::Yes, seen, true);
    // With a Cancel button in the box, escaping means Cancel and no longer No.
    EXPECT_EQ(InstalledFeedback().askUser("Go on?", vbYesNoCancel), mbCancel);
}

} // namespace
