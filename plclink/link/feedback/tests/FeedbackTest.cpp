/*
 * Checks status text, progress, busy state, message boxes and waits against a fake main window
 * that records what it is shown. Most tests act through InstalledFeedback() and then read the
 * fake's fields. Time comes from the fake's manual clock, which moves as events are processed, so
 * waits end at exact milliseconds, and actions scheduled with at() run inside a wait as a handler
 * would. The last tests cover the stub window itself: the names it refuses and the overriding of
 * single methods.
 */
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/feedback/BusyHold.h"
#include "plclink/link/feedback/ControlNames.h"
#include "plclink/link/feedback/Feedback.h"
#include "plclink/link/feedback/MessageBoxes.h"
#include "plclink/link/feedback/StatusDisplay.h"
#include "plclink/testing/FakeMainWindow.h"
#include "plclink/testing/FreshStateTest.h"
#include "plclink/testing/WindowStub.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace plclink {
namespace {

using test::FakeMainWindow;

// The window is a member, so each test gets a new one along with the fresh module state.
class FeedbackTest : public test::FreshStateTest {
protected:
    FakeMainWindow window;
};

TEST_F(FeedbackTest, StatusTextIsCutAfter55Characters)
{
    const std::string fiftyFive(55, 's');
    InstalledFeedback().showStatus(fiftyFive);
    EXPECT_EQ(window.statusText, fiftyFive);
    InstalledFeedback().showStatus(fiftyFive + "t");
    EXPECT_EQ(window.statusText, fiftyFive + " ... ");
    // The letter at the cut takes two bytes in UTF-8. 56 characters are 58 bytes here, and the
    // expected text keeps the 55th character whole, which a cut by bytes would split.
    InstalledFeedback().showStatus(std::string(54, 's') + "\u00E4\u00E4");
    EXPECT_EQ(window.statusText, std::string(54, 's') + "\u00E4 ... ");
    InstalledFeedback().showStatus("");
    EXPECT_EQ(window.statusText, "");
}

// Without a display a transfer that runs longer than two seconds tells its bytes of the total every two
// seconds, and where it ended; a shorter one tells nothing. The line an action ends with (an
// information box no command run shows) carries the operation's bytes and time.
TEST_F(FeedbackTest, ATransferTellsItsProgressAndTheOperationWhatItMovedAndTook)
{
    Feedback& feedback = InstalledFeedback();
    // Times in this test are milliseconds after 1000 on the manual clock, where the operation
    // starts.
    const auto at = [this](std::uint32_t ms) { window.manualClock.set(1000 + ms); };
    using Told = std::vector<std::pair<std::string, bool>>;
    at(0);
    std::optional<BusyHold> busy(std::in_place, feedback);
    feedback.showProgress(100);
    at(1900);
    feedback.updateProgress(50, 50);
    // The 50 bytes bring no line, since the bar goes 1900 ms after the operation's start, but they
    // still count in the operation's total.
    feedback.hideProgress();
    EXPECT_EQ(window.progressTold, Told{}) << "a transfer of under two seconds";

    feedback.showProgress(1000);
    // The bar came at 1900, so the first line is due from 3900 on and goes out at 3950. The next
    // is due from 5950 on, exactly when 700 is reported; 400 and 900 come only 50 ms after a line
    // and wait.
    for (const auto& [ms, position] : {std::pair{2500, 100}, {3950, 300}, {4000, 400}, {5950, 700}, {6000, 900}}) {
        at(static_cast<std::uint32_t>(ms));
        feedback.updateProgress(position, position);
    }
    feedback.hideProgress();
    EXPECT_EQ(window.progressTold,
              (Told{{"300 of 1000 bytes", false}, {"700 of 1000 bytes", false}, {"900 of 1000 bytes", true}}))
        << "two seconds after the bar came, then every two seconds, and where it ended";
    feedback.showProgress(1000);
    at(8100);
    // 2100 ms after the bar came a line is due, and position 1200 is cut to the maximum of 1000.
    // The same text therefore appears twice, first as progress and then as the end.
    feedback.updateProgress(1200, 1200);
    feedback.showProgress(40); // the next bar ends this one, its last line told again as its end
    EXPECT_EQ(window.progressTold.back(), (std::pair<std::string, bool>{"1000 of 1000 bytes", true}));

    // As an action command the information opens no box and is told instead. The total is 50 + 900
    // + 1000 = 1950 bytes, with nothing from the bar of 40, which never moved.
    gActionCommand = true;
    at(9000);
    EXPECT_EQ(feedback.showInfo("Download successful"), "");
    busy.reset();
    // A new outermost hold starts the count again at 9000, so the second summary has 0.4 s and no
    // bytes; the bar of 40 left open is forgotten too.
    busy.emplace(feedback);
    at(9400);
    feedback.showInfo("Verify successful\r\nData Flash Memory CRC: 12AB  =  File CRC: 12AB\r\n");
    EXPECT_EQ(window.told, (std::vector<std::string>{"Download successful (1950 bytes in 9.0 s)",
                                                     "Verify successful (in 0.4 s): Data Flash Memory CRC: 12AB  =  "
                                                     "File CRC: 12AB"}));
    EXPECT_TRUE(window.boxes.empty());
}

// A feedback reports on its own window, whichever is installed, and by the same rules as the free
// functions; without a window it shows nothing, answers mbNone and its waits end at once.
TEST_F(FeedbackTest, AFeedbackReportsOnItsOwnWindow)
{
    FakeMainWindow other;
    // The fixture's window is made the installed one while `feedback` below is bound to the other,
    // so a report that went to the installed window would show in the last two checks.
    window.installFeedback();
    Feedback feedback(&other);
    feedback.showStatus(std::string(56, 's'));
    const BusyHold busy(feedback);
    // The preset answers the first question without a box. It is taken back before the second,
    // which must reach the window, so exactly one box is expected below.
    gAutoAnswer = mbYes;
    EXPECT_EQ(feedback.askUser("Go on?", vbYesNo), mbYes);
    gAutoAnswer = mbNone;
    other.nextAnswer = mbNo;
    EXPECT_EQ(feedback.askQuestion("Overwrite?", "File"), mbNo);
    const std::uint32_t before = other.manualClock.nowMs();
    feedback.waitMs(300);
    EXPECT_EQ(other.statusText, std::string(55, 's') + " ... ");
    EXPECT_FALSE(other.commandButtonsEnabled);
    EXPECT_EQ(other.cancelCaption, "Cancel");
    ASSERT_EQ(other.boxes.size(), 1u);
    EXPECT_EQ(other.boxes[0].title, "File");
    EXPECT_GE(other.manualClock.nowMs() - before, 300u);
    EXPECT_EQ(window.statusText, "") << "the installed window saw nothing";
    EXPECT_TRUE(window.boxes.empty());

    // A default Feedback has no window. Its question comes back as mbNone, and its time-out counts
    // as elapsed at once, so a loop polling the flag ends.
    Feedback windowless;
    windowless.showStatus("nowhere");
    EXPECT_EQ(windowless.askQuestion("Overwrite?", "File"), mbNone);
    windowless.startTimeout(1000);
    EXPECT_TRUE(gTimer1Elapsed);
}

TEST_F(FeedbackTest, BusyStateDrivesButtonsCancelAndTheFlags)
{
    // A request left from before must not cancel the operation that starts now, so entering the
    // busy state clears it.
    ProgramCancelRequest().request();
    std::optional<BusyHold> busy(std::in_place, InstalledFeedback());
    EXPECT_TRUE(gBusy);
    EXPECT_FALSE(ProgramCancelRequest().requested());
    EXPECT_FALSE(window.commandButtonsEnabled);
    EXPECT_TRUE(window.cancelEnabled);
    EXPECT_EQ(window.cancelCaption, "Cancel");

    // This request comes during the operation. Ending the busy state leaves it set, so code that
    // runs afterwards can still see that the operation was cancelled.
    ProgramCancelRequest().request();
    busy.reset();
    EXPECT_FALSE(gBusy);
    EXPECT_TRUE(ProgramCancelRequest().requested()) << "a cancel request stays visible until the next operation starts";
    EXPECT_TRUE(window.commandButtonsEnabled);
    EXPECT_TRUE(window.cancelEnabled);
    EXPECT_EQ(window.cancelCaption, "Exit");

    // Called by itself, this switches Cancel off with the other buttons; only the busy state
    // enables Cancel again afterwards.
    InstalledFeedback().enableCommandButtons(false);
    EXPECT_FALSE(window.commandButtonsEnabled);
    EXPECT_FALSE(window.cancelEnabled);
}

// An operation run inside another (a handler's download, a command run's commands) leaves the flag
// and the window busy until the outer one ends, and a command that comes meanwhile is refused; a hold
// of the flag alone leaves the buttons and the cancel request as they are.
TEST_F(FeedbackTest, BusyHoldsNestAndOnlyTheOutermostEndsTheBusyState)
{
    {
        // A hold without a feedback sets the flag only, so the request made next survives until a
        // hold with a feedback starts.
        const BusyHold handler;
        ProgramCancelRequest().request();
        EXPECT_TRUE(gBusy);
        EXPECT_TRUE(window.commandButtonsEnabled);
        EXPECT_TRUE(ProgramCancelRequest().requested());
        {
            const BusyHold run(InstalledFeedback());
            EXPECT_FALSE(ProgramCancelRequest().requested());
            {
                // The innermost hold ends at once. The checks after it show that its end neither
                // clears the flag nor gives the buttons back.
                const BusyHold command(InstalledFeedback());
            }
            EXPECT_TRUE(gBusy);
            EXPECT_FALSE(window.commandButtonsEnabled) << "the run still shows its busy state";
            EXPECT_EQ(window.cancelCaption, "Cancel");
        }
        EXPECT_TRUE(gBusy) << "the handler still runs";
        EXPECT_TRUE(window.commandButtonsEnabled);
        EXPECT_EQ(window.cancelCaption, "Exit");
        // While the flag is held, both forms return an empty optional instead of nesting, which is
        // how a second command is turned away.
        EXPECT_FALSE(HoldBusyUnlessBusy().has_value());
        EXPECT_FALSE(HoldBusyUnlessBusy(InstalledFeedback()).has_value());
    }
    EXPECT_FALSE(gBusy);
    // The temporary hold ends with this statement, so the flag is clear again on the next line.
    EXPECT_TRUE(HoldBusyUnlessBusy().has_value());
    EXPECT_FALSE(gBusy);
}

TEST_F(FeedbackTest, AskUserPrecedenceIsCancelThenPresetAnswerThenTheBox)
{
    struct Case {
        const char* name;
        bool cancel;
        int preset;
        int want;
        std::size_t boxes;
        std::vector<std::string> told; // without a display
    };
    // The box would answer No in every row, so a Yes can only come from the preset. The preset No
    // row gives the same answer as the box and is told apart by its box count of 0 and its told
    // line.
    const Case cases[] = {
        {"asks", false, 0, mbNo, 1, {}},
        {"preset answer",
         false,
         mbYes,
         mbYes,
         0,
         {"the question \"Note! Overwrite? Continue?\" was answered YES by /AUTOANSWER"}},
        {"preset No",
         false,
         mbNo,
         mbNo,
         0,
         {"the question \"Note! Overwrite? Continue?\" was answered NO by /AUTOANSWER"}},
        {"cancel wins over a preset answer", true, mbYes, mbNone, 0, {}},
        {"cancel", true, 0, mbNone, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window.boxes.clear();
        window.told.clear();
        window.nextAnswer = mbNo;
        // Set in every row, to false as well, so that the request of one row does not carry over
        // into the next.
        ProgramCancelRequest().set(c.cancel);
        gAutoAnswer = c.preset;
        // The told line puts the question on one line: each run of carriage returns becomes a
        // single blank, also the double one before "Continue?".
        EXPECT_EQ(InstalledFeedback().askUser("Note!\rOverwrite?\r\rContinue?", vbYesNo | vbQuestion), c.want);
        EXPECT_EQ(window.told, c.told);
        // An assertion rather than an expectation, because the checks below read the first box.
        ASSERT_EQ(window.boxes.size(), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(window.boxes[0].style, vbYesNo | vbQuestion);
            EXPECT_EQ(window.boxes[0].title, "DOWNLOAD");
        }
    }
}

TEST_F(FeedbackTest, OnlyAWaitOfMoreThanFiveSecondsIsTold)
{
    // 5000 is kToldWaitMs itself, and a wait has to be longer than that to be told.
    InstalledFeedback().tellLongWait("the answer", 5000);
    EXPECT_TRUE(window.told.empty());
    InstalledFeedback().tellLongWait("the answer", 60000);
    EXPECT_EQ(window.told, (std::vector<std::string>{"the answer may take up to 60 s"}));
}

TEST_F(FeedbackTest, WarningsYieldToCancelAndInformationToActionCommands)
{
    window.nextAnswer = mbOK;
    gActionCommand = true;
    // An action command does not hold back a warning. The answer comes back as text, here "1" for
    // mbOK, and an empty string means that no box was shown.
    EXPECT_EQ(InstalledFeedback().showWarning("Com Port Error"), "1");
    ASSERT_EQ(window.boxes.size(), 1u);
    EXPECT_EQ(window.boxes[0].style, vbExclamation);
    EXPECT_EQ(window.boxes[0].title, "DOWNLOAD");
    EXPECT_EQ(InstalledFeedback().showInfo("Done"), "");
    EXPECT_EQ(window.boxes.size(), 1u);

    gActionCommand = false;
    // The conditions are now reversed: the cancel request holds back the warning but not the
    // information, so only one more box is added to the first.
    ProgramCancelRequest().request();
    EXPECT_EQ(InstalledFeedback().showWarning("Com Port Error"), "");
    EXPECT_EQ(InstalledFeedback().showInfo("Done"), "1");
    ASSERT_EQ(window.boxes.size(), 2u);
    EXPECT_EQ(window.boxes[1].style, vbOKOnly);
}

TEST_F(FeedbackTest, ShowBytesListsHexPairs)
{
    ShowBytes(InstalledFeedback(), ByteArray{0x00, 0x1F, 0xA0});
    ASSERT_EQ(window.boxes.size(), 1u);
    EXPECT_EQ(window.boxes[0].text, "00 1F A0 ");
    // 17 bytes are one more than a line holds. The break stands between the 16th and the 17th, and
    // none follows the last line.
    ShowBytes(InstalledFeedback(), ByteArray(17, 0xEE));
    EXPECT_EQ(window.boxes[1].text, [] {
        std::string line;
        for (int i = 0; i < 16; ++i)
            line += "EE ";
        return line + "\nEE ";
    }());
}

TEST_F(FeedbackTest, AutoAnswerWords)
{
    struct Case {
        const char* word;
        int code;
    };
    // ABORT is an answer of the platform's message box but cannot be preset, so it gives 0 just as
    // the empty word does.
    const Case cases[] = {{"OK", 1},  {"CANCEL", 2}, {"RETRY", 4}, {"IGNORE", 5},
                          {"YES", 6}, {"NO", 7},     {"ABORT", 0}, {"", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(AutoAnswerFromWord(c.word), c.code) << c.word;
}

TEST_F(FeedbackTest, ProgressBarAndCounter)
{
    InstalledFeedback().showProgress(5000);
    EXPECT_EQ(window.progressMax, 5000);
    EXPECT_EQ(window.progressValue, 0);
    EXPECT_TRUE(window.progressVisible);
    EXPECT_TRUE(window.counterVisible);
    EXPECT_EQ(window.counterText, "");

    InstalledFeedback().updateProgress(1200, 1200);
    EXPECT_EQ(window.progressValue, 1200);
    EXPECT_EQ(window.counterText, " 1200");
    // A position past the end is shown as the maximum on the bar and on the counter, whatever
    // counter value was passed.
    InstalledFeedback().updateProgress(6000, 6000);
    EXPECT_EQ(window.progressValue, 5000);
    EXPECT_EQ(window.counterText, " 5000");
    // Bar and counter take separate values: 10 is a valid position, while the counter shows -3
    // with the minus sign in the sign place.
    InstalledFeedback().updateProgress(10, -3);
    EXPECT_EQ(window.counterText, "-3");

    InstalledFeedback().hideProgress();
    EXPECT_FALSE(window.progressVisible);
    EXPECT_EQ(window.progressValue, 0);
    EXPECT_EQ(window.counterText, "");
    // Hiding takes away the bar and empties the counter's text, but the counter itself stays
    // visible.
    EXPECT_TRUE(window.counterVisible);
}

TEST_F(FeedbackTest, BusyAnimationRunsDownAndJumpsBack)
{
    // The maximum is set directly, since the animation reads it back from the window and needs no
    // showProgress before it.
    window.progressMax = 40;
    std::vector<float> shown;
    InstalledFeedback().stepBusyProgress(true);
    shown.push_back(window.progressValue);
    // The restart shows 39, 39 more steps reach 0 at index 39, and two further steps show the jump
    // to 40 and the next 39, which makes 42 values.
    for (int i = 0; i < 41; ++i) {
        InstalledFeedback().stepBusyProgress(false);
        shown.push_back(window.progressValue);
    }
    ASSERT_EQ(shown.size(), 42u);
    EXPECT_EQ(shown[0], 39);
    EXPECT_EQ(shown[1], 38);
    EXPECT_EQ(shown[38], 1);
    EXPECT_EQ(shown[39], 0);
    EXPECT_EQ(shown[40], 40);
    EXPECT_EQ(shown[41], 39);
}

TEST_F(FeedbackTest, CounterAndProgressBarArePlacedIntoTheStatusBar)
{
    // A leftover text, to show that placing the counter empties it.
    window.counterText = "x";
    PlaceCounterInStatusBar();
    PlaceProgressBarInStatusBar();
    EXPECT_EQ(window.placed,
              (std::vector<StatusBarControl>{StatusBarControl::Counter, StatusBarControl::ProgressBar1}));
    EXPECT_EQ(window.counterText, "");
    EXPECT_TRUE(window.counterVisible);
    EXPECT_TRUE(window.progressVisible);
    EXPECT_EQ(window.progressValue, 0);
}

// One row is one call; `status` and `max` tell what the display shows afterwards.
struct ProgressRow {
    const char* name;
    std::uint8_t step;
    std::int32_t count;
    const char* status;
    float max;
    bool barVisible;
};

// The rows run in order on the same state, so each depends on the steps accepted before it. A
// refused step must leave status, maximum and bar as the row before left them.
void runProgressTable(FakeMainWindow& window, std::initializer_list<ProgressRow> rows)
{
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        InstalledFeedback().showTransferProgress(gProtocolVariant, row.step, row.count, "APP.H86");
        EXPECT_EQ(window.statusText, row.status);
        EXPECT_EQ(window.progressMax, row.max);
        EXPECT_EQ(window.progressVisible, row.barVisible);
    }
}

TEST_F(FeedbackTest, TransferProgressStepsInVariantTwo)
{
    gProtocolVariant = pvC167;
    // A maximum of 100 is what the fake starts with, so it shows that no bar has been set up yet.
    // After an end the maximum stays at 5000, because hiding the bar does not reset it.
    runProgressTable(
        window, {
                    {"advance ignored at program start", psAdvance, 10, "", 100, false},
                    {"erase start ignored outside variant 3", psEraseStart, 0, "", 100, false},
                    {"erase end ignored after it", psEraseEnd, 0, "", 100, false},
                    {"end ignored before a load", psEnd, 0, "", 100, false},
                    {"load start", psLoadStart, 5000, "Loading 5000 Bytes  APP.H86", 5000, true},
                    {"advance", psAdvance, 1000, "Loading 5000 Bytes  APP.H86", 5000, true},
                    {"new load ignored while advancing", psLoadStart, 70, "Loading 5000 Bytes  APP.H86", 5000, true},
                    {"advance again", psAdvance, 1500, "Loading 5000 Bytes  APP.H86", 5000, true},
                    {"unknown step", 9, 1, "Loading 5000 Bytes  APP.H86", 5000, true},
                    {"end", psEnd, 0, "", 5000, false},
                    {"load start with no bytes ignored", psLoadStart, 0, "", 5000, false},
                    {"load start after the end", psLoadStart, 300, "Loading 300 Bytes  APP.H86", 300, true},
                });
    // The load of 300 has set up an empty counter. The next advance shows 100 and not 2600, since
    // the 2500 bytes of the load before are forgotten.
    EXPECT_EQ(window.counterText, "");
    InstalledFeedback().showTransferProgress(gProtocolVariant, psAdvance, 100, "");
    EXPECT_EQ(window.counterText, " 100") << "the total starts again with each load";
}

TEST_F(FeedbackTest, TransferProgressEraseAnimationInVariantThree)
{
    gProtocolVariant = pvTricore;
    window.manualClock.set(0);
    InstalledFeedback().showTransferProgress(gProtocolVariant, psEraseStart, 0, "");
    EXPECT_EQ(window.statusText, "Erasing Flash Memory");
    EXPECT_EQ(window.progressMax, 40);
    EXPECT_EQ(window.progressValue, 40) << "one step from the counter's start";
    EXPECT_TRUE(window.timerRunning(MainTimer::Timer3));
    EXPECT_EQ(window.timerInterval(MainTimer::Timer3), 20u);

    // The last accepted step is still the erase start, so both calls are refused and the status
    // and the running animation go on unchanged.
    InstalledFeedback().showTransferProgress(gProtocolVariant, psEraseStart, 0, ""); // not twice in a row
    InstalledFeedback().showTransferProgress(gProtocolVariant, psAdvance, 10, "");   // ignored during the erase
    EXPECT_EQ(window.statusText, "Erasing Flash Memory");

    // Timer3 fires every 20 ms while the wait processes events: 100 / 20 = 5 ticks, which take the
    // bar from 40 down to 35.
    InstalledFeedback().waitMs(100);
    EXPECT_EQ(window.timerTicks(MainTimer::Timer3), 5);
    EXPECT_EQ(window.progressValue, 35);

    InstalledFeedback().showTransferProgress(gProtocolVariant, psEraseEnd, 0, "");
    EXPECT_FALSE(window.timerRunning(MainTimer::Timer3));
    EXPECT_FALSE(window.progressVisible);
    EXPECT_EQ(window.statusText, "");
    // No load start has come before, so the total counts from the 0 of the fresh state and the
    // counter shows 10.
    InstalledFeedback().showTransferProgress(gProtocolVariant, psAdvance, 10, ""); // accepted after an erase end
    EXPECT_EQ(window.counterText, " 10");
}

TEST_F(FeedbackTest, WaitMsRunsItsFullTimeWhateverTheCancelFlag)
{
    const std::uint32_t start = window.manualClock.nowMs();
    // The request arrives 50 ms into the wait. waitMs passes no end condition, so only the timer
    // can end it, after the full 300 ms.
    window.at(start + 50, [] { ProgramCancelRequest().request(); });
    InstalledFeedback().waitMs(300);
    EXPECT_EQ(window.manualClock.nowMs() - start, 300u);
    EXPECT_TRUE(gTimer1Elapsed);
    EXPECT_FALSE(window.timerRunning(MainTimer::Timer1));
}

TEST_F(FeedbackTest, StartTimeoutAndWaitMsShareTimer1AndArmingAgainRestartsIt)
{
    const std::uint32_t start = window.manualClock.nowMs();
    InstalledFeedback().startTimeout(1000);
    EXPECT_TRUE(window.timerRunning(MainTimer::Timer1));
    EXPECT_EQ(window.timerInterval(MainTimer::Timer1), 1000u);
    EXPECT_FALSE(gTimer1Elapsed);
    // Processing events is what moves the manual clock, so these loops end without real waiting.
    while (window.manualClock.nowMs() - start < 400)
        window.processEvents();
    InstalledFeedback().startTimeout(1000); // re-armed: counts from now
    while (!gTimer1Elapsed)
        window.processEvents();
    EXPECT_EQ(window.manualClock.nowMs() - start, 1400u);
    EXPECT_FALSE(window.timerRunning(MainTimer::Timer1)) << "one-shot: each arming fires once";

    // The time-out has already fired and leaves nothing to resume, so the wait simply adds its 250
    // ms to the 1400.
    InstalledFeedback().waitMs(250);
    EXPECT_EQ(window.manualClock.nowMs() - start, 1650u);
}

TEST_F(FeedbackTest, NestedWaitDoesNotEndTheOuterWaitEarly)
{
    const std::uint32_t start = window.manualClock.nowMs();
    std::uint32_t innerEnded = 0;
    // The inner wait takes over Timer1 at 100 and ends at 150. It then arms the timer for the 850
    // ms the outer wait has left, so the outer one still ends at 1000.
    window.at(start + 100, [&] {
        InstalledFeedback().waitMs(50);
        innerEnded = window.manualClock.nowMs();
    });
    InstalledFeedback().waitMs(1000);
    EXPECT_EQ(innerEnded - start, 150u);
    EXPECT_EQ(window.manualClock.nowMs() - start, 1000u);
}

TEST_F(FeedbackTest, InnerWaitLongerThanTheOuterEndsTheOuterWithIt)
{
    const std::uint32_t start = window.manualClock.nowMs();
    // The outer deadline of 200 passes while the inner wait runs from 100 to 600. The outer wait
    // cannot return before the handler does, and finds no time left then.
    window.at(start + 100, [] { InstalledFeedback().waitMs(500); });
    InstalledFeedback().waitMs(200);
    EXPECT_EQ(window.manualClock.nowMs() - start, 600u);
}

TEST_F(FeedbackTest, WaitInsideATimeoutGivesTheTimeoutItsRemainingTimeBack)
{
    const std::uint32_t start = window.manualClock.nowMs();
    // The time-out is interrupted from 200 to 300 and is armed again with the 700 ms it has left.
    window.at(start + 200, [] { InstalledFeedback().waitMs(100); });
    InstalledFeedback().startTimeout(1000);
    while (!gTimer1Elapsed)
        window.processEvents();
    EXPECT_EQ(window.manualClock.nowMs() - start, 1000u);
}

TEST_F(FeedbackTest, TimeoutThatPassesDuringANestedWaitEndsRightAfterIt)
{
    const std::uint32_t start = window.manualClock.nowMs();
    // The wait runs from 200 to 700, past the deadline of 300. It finds nothing to resume and
    // leaves the flag set, which ends the loop below.
    window.at(start + 200, [] { InstalledFeedback().waitMs(500); });
    InstalledFeedback().startTimeout(300);
    while (!gTimer1Elapsed)
        window.processEvents();
    EXPECT_EQ(window.manualClock.nowMs() - start, 700u);
}

TEST_F(FeedbackTest, TimeoutArmedInsideAWaitDoesNotShortenIt)
{
    const std::uint32_t start = window.manualClock.nowMs();
    // The handler leaves Timer1 armed for 20 ms. The wait sees that the arming count changed and
    // takes the timer back with the 400 ms it still needs.
    window.at(start + 100, [] { InstalledFeedback().startTimeout(20); });
    InstalledFeedback().waitMs(500);
    EXPECT_EQ(window.manualClock.nowMs() - start, 500u);
}

TEST_F(FeedbackTest, Timer2WaitLeavesATimer1TimeoutUndisturbed)
{
    const std::uint32_t start = window.manualClock.nowMs();
    std::uint32_t timer2Ended = 0;
    // Timer2 has a flag and a deadline of its own, so Timer1 can fire at 1500 in the middle of
    // this wait, which runs from 100 to 3100.
    window.at(start + 100, [&] {
        InstalledFeedback().waitMsTimer2(3000);
        timer2Ended = window.manualClock.nowMs();
    });
    InstalledFeedback().startTimeout(1500);
    while (!gTimer1Elapsed)
        window.processEvents();
    // The time-out fired inside the Timer2 wait; the receive loop sees it once the handler returns.
    EXPECT_EQ(timer2Ended - start, 3100u);
    EXPECT_EQ(window.timerTicks(MainTimer::Timer1), 1);
    EXPECT_EQ(window.timerTicks(MainTimer::Timer2), 1);
}

TEST_F(FeedbackTest, CheckElapsedSecondsCountsSecondBoundaries)
{
    // The mark lies 700 ms into its second. At 11999 the sum is 700 + 1299 = 1999, one boundary;
    // one millisecond later it is 2000, the second.
    window.manualClock.set(10'700);
    EXPECT_FALSE(InstalledFeedback().checkElapsedSeconds(2, true));
    window.manualClock.set(11'999);
    EXPECT_FALSE(InstalledFeedback().checkElapsedSeconds(2, false));
    window.manualClock.set(12'000);
    EXPECT_TRUE(InstalledFeedback().checkElapsedSeconds(2, false)) << "1.3 s, but two boundaries";
    // Zero seconds have passed from the start, so the answer is true for any time after the mark.
    EXPECT_TRUE(InstalledFeedback().checkElapsedSeconds(0, false));

    // The mark is 4294967040, 40 ms into its second, and 1280 ms pass across the wrap: (40 + 1280)
    // / 1000 = 1 boundary.
    window.manualClock.set(0xFFFFFF00u); // across the wrap of the millisecond counter
    InstalledFeedback().checkElapsedSeconds(1, true);
    window.manualClock.set(0x00000400u);
    EXPECT_TRUE(InstalledFeedback().checkElapsedSeconds(1, false));
}

// Has no window member, since each of its tests creates the stub it needs.
class WindowStubTest : public test::FreshStateTest {};

TEST_F(WindowStubTest, ANameTheWindowLacksThrows)
{
    test::WindowStub window;
    EXPECT_THROW(window.setMenuChecked("mnuNoSuchEntry", true), std::invalid_argument);
    EXPECT_THROW(window.menuChecked("mnuNoSuchEntry"), std::invalid_argument);
    EXPECT_THROW(window.setMenuVisible("mnuNoSuchEntry", true), std::invalid_argument);
    EXPECT_THROW(window.setToolTip("NoSuchButton", "tip"), std::invalid_argument);
    EXPECT_THROW(window.setToolTip(controls::mnuNoCRC, "tip"), std::invalid_argument) << "an entry is no button";
    // The same name that was refused as a button is accepted as a menu entry, so the two kinds of
    // names are checked separately.
    EXPECT_NO_THROW(window.setMenuChecked(controls::mnuNoCRC, true));
    EXPECT_NO_THROW(window.setToolTip(controls::Cancel, "tip"));
    EXPECT_NO_THROW(window.setToolTip(controls::RefreshButton, "tip"));
}

// A test window that overrides only what its test looks at; the rest does nothing.
TEST_F(WindowStubTest, ATestOverridesOnlyWhatItChecks)
{
    class CaptionWindow final : public test::WindowStub {
    public:
        void setCancelCaption(const std::string& text) override { caption = text; }
        std::string caption;
    } window;
    // The hold goes through the installed feedback and calls other window methods besides the
    // caption; the stub takes those without any effect.
    std::optional<BusyHold> busy(std::in_place, InstalledFeedback());
    EXPECT_EQ(window.caption, "Cancel");
    busy.reset();
    EXPECT_EQ(window.caption, "Exit");
}

} // namespace
} // namespace plclink
