/*
 * Checks which menu entries, check marks and tool tips the main window shows as the protocol
 * variant, the global switches and the busy state change. A fixture loads a frmMain on test serial
 * ports, and the cases then work on it from two sides: some set globals and announce the change as
 * the link code does, others trigger the menu action itself. Results are read back from the
 * window's actions and buttons, and in one case from gProtocolVariant as well. The switches are
 * globals that outlast a click, so the table-driven case resets them before each row.
 */
#include "plclink/app/frmMain.h"
#include "plclink/app/tests/QuietStart.h"
#include "plclink/diag/windows/frmListing.h"
#include "plclink/dialogs/frmCan.h"
#include "plclink/lifecycle/GlobalState.h"
#include "plclink/link/can/CanWindowServices.h"
#include "plclink/link/feedback/BusyHold.h"
#include "plclink/link/feedback/Feedback.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/protocol/ProtocolSwitch.h"
#include "plclink/testing/FreshStateTest.h"
#include "plclink/testing/TestLink.h"
#include "plclink/testing/TestSerialPorts.h"

#include <QAction>
#include <QPushButton>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace plclink;

class frmMainMenusTest : public plclink::test::FreshStateTest {
protected:
    void SetUp() override
    {
        // The recording config has to be in place before Load, so that the start-up uses it.
        window.setStartUpConfig(std::make_unique<plclink::test::RecordingConfig>(written));
        window.Load();
    }
    // A QAction's visibility is a flag of its own, so this answers correctly although the window
    // is never shown here.
    bool shown(const char* entry) const { return window.menuEntry(entry)->isVisible(); }

    // Members are built in this order and destroyed in reverse: written and ports exist before the
    // window that is given them and go after it.
    plclink::test::ProgramFolder folder;
    std::vector<std::string> written;
    test::TestSerialPorts ports;
    frmMain window{ports};
};

TEST_F(frmMainMenusTest, StartUpShowsVariant2AndRegistersTheCanWindow)
{
    EXPECT_TRUE(window.menuEntry("mnuProtSystem2")->isChecked());
    EXPECT_FALSE(window.menuEntry("mnuProtSystem1")->isChecked());
    EXPECT_TRUE(shown("mnuFileSystem"));
    EXPECT_FALSE(shown("mnuGotoBootstrapLoader"));
    // Addresses are compared, so the registered window must be this very object.
    EXPECT_EQ(CanWindow(), &app::CanSettingsWindow());
}

TEST_F(frmMainMenusTest, SwitchingTheVariantRedrawsTheMenus)
{
    // Writing the switches redraws nothing here; the SetProtocolVariant call below has to do it.
    gServiceMode = true;
    gTraceEnabled = true;
    std::int16_t variant = 3;
    SetProtocolVariant(TestLink(), variant);
    EXPECT_TRUE(window.menuEntry("mnuProtSystem3")->isChecked());
    EXPECT_FALSE(window.menuEntry("mnuProtSystem2")->isChecked());
    EXPECT_TRUE(shown("mnuSystemData"));
    EXPECT_TRUE(shown("mnuSystemStatistic"));
    // Trace stays hidden although gTraceEnabled is set, because variant 3 does not offer it; under
    // variant 2 the same switch shows it.
    EXPECT_FALSE(shown("mnuTrace"));
    variant = 1;
    SetProtocolVariant(TestLink(), variant);
    EXPECT_TRUE(window.menuEntry("mnuProtSystem1")->isChecked());
    EXPECT_TRUE(shown("mnuGotoBootstrapLoader"));
    EXPECT_FALSE(shown("mnuFileSystem"));
    EXPECT_FALSE(shown("mnuTargetId"));
}

TEST_F(frmMainMenusTest, ToolTipsReachTheButtonsAndTheListFileWindow)
{
    gShowToolTips = true;
    // The flag must be written first; this call then carries it to the buttons and to the list
    // file window.
    StateChanged(ShownState::ToolTips);
    EXPECT_EQ(window.button("Download")->toolTip(), "From PC to PLC");
    EXPECT_EQ(window.button("Stop")->toolTip(), "Stop the application program");
    EXPECT_EQ(window.button("Identity")->toolTip(), "");
    EXPECT_EQ(plclink::diag::ListingWindow().SetTestpoints->toolTip(),
              "The code will be patched for coverage checking");
    EXPECT_EQ(plclink::diag::ListingWindow().RefreshButton->toolTip(), "Updates the results of the coverage checking");
    // Reaching the list file window to set its tips must not open it.
    EXPECT_FALSE(plclink::diag::ListingWindow().isVisible());
    gShowToolTips = false;
    StateChanged(ShownState::ToolTips);
    EXPECT_EQ(window.button("Download")->toolTip(), "");
    EXPECT_EQ(plclink::diag::ListingWindow().ShowTestPoints->toolTip(), "");
}

// Choosing a protocol entry shows the entries of its variant and of the switches set.
TEST_F(frmMainMenusTest, ProtocolEntriesShowTheEntriesOfTheirVariantAndSwitches)
{
    struct Case {
        const char* entry;
        // Runs after the global reset and before the click, so a row starts from the defaults plus
        // its own switches.
        std::function<void()> switches;
        std::vector<const char*> shown;
        std::vector<const char*> hidden;
    };
    // The two mnuProtSystem3 rows differ in their switches alone. The second one also shows that
    // choosing the entry chosen last still redraws the menus.
    const std::vector<Case> cases = {
        {"mnuProtSystem1",
         [] {},
         {"mnuGotoBootstrapLoader", "mnuBar10"},
         {"mnuGotoBootloader", "mnuGotoRuntimeSystem", "mnuFileSystem", "mnuLgToTxt", "mnuTargetId",
          "mnuSystemStatistic", "mnuTrace"}},
        {"mnuProtSystem2",
         [] { gServiceMode = gShowGotoCommands = gTraceEnabled = true; },
         {"mnuGotoBootloader", "mnuGotoRuntimeSystem", "mnuTargetId", "mnuLgToTxt", "mnuTrace", "mnuFileSystem"},
         {"mnuGotoBootstrapLoader", "mnuSystemData", "mnuSystemStatistic"}},
        {"mnuProtSystem3",
         [] {},
         {"mnuFileSystem", "mnuSystemStatistic"},
         {"mnuTrace", "mnuTargetId", "mnuLgToTxt", "mnuCodeCoverage", "mnuGotoBootloader", "mnubar4"}},
        {"mnuProtSystem3",
         [] { gCodeCoverageEnabled = gSupportExtendedController = true; },
         {"mnuCodeCoverage", "mnubar4", "mnuProtSystem3m", "mnuProtSystem3s"},
         {"mnuBreakpoint"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        ResetGlobalState();
        c.switches();
        window.menuEntry(c.entry)->trigger();
        // One side is made a std::string so that the text is compared and not two pointers.
        for (const char* protocol : {"mnuProtSystem1", "mnuProtSystem2", "mnuProtSystem3"})
            EXPECT_EQ(window.menuEntry(protocol)->isChecked(), std::string(protocol) == c.entry) << protocol;
        for (const char* entry : c.shown)
            EXPECT_TRUE(shown(entry)) << entry;
        for (const char* entry : c.hidden)
            EXPECT_FALSE(shown(entry)) << entry;
    }
    // Code coverage only while "With CRC" is checked.
    window.menuEntry("mnuNoCRC")->trigger();
    // This relies on the last table row, which left code coverage enabled and visible; after
    // another row the entry could be hidden for a different reason.
    EXPECT_FALSE(shown("mnuCodeCoverage"));
    EXPECT_FALSE(window.menuEntry("mnuWithCRC")->isChecked());
}

// A click changes a check mark once, through its handler; while busy only the check-mark entries do.
TEST_F(frmMainMenusTest, ClicksOnCheckedEntriesFollowTheBusyRule)
{
    const bool toolTips = window.menuEntry("mnuToolTips")->isChecked();
    std::optional<BusyHold> busy(std::in_place, InstalledFeedback());
    // QAction flips a checkable entry by itself when triggered. If the handler flipped it again,
    // the mark would end where it began.
    window.menuEntry("mnuToolTips")->trigger();
    window.menuEntry("mnuCAN")->trigger();
    window.menuEntry("mnuProtSystem1")->trigger();
    EXPECT_NE(window.menuEntry("mnuToolTips")->isChecked(), toolTips);
    // With tips on at first, toolTips is true, the click turns them off and the tip is empty, so
    // both sides are true; with tips off at first, both are false.
    EXPECT_EQ(window.button("Download")->toolTip().isEmpty(), toolTips);
    EXPECT_TRUE(window.menuEntry("mnuRS232")->isChecked());
    EXPECT_FALSE(window.menuEntry("mnuCAN")->isChecked());
    EXPECT_TRUE(window.menuEntry("mnuProtSystem2")->isChecked());
    EXPECT_FALSE(window.menuEntry("mnuProtSystem1")->isChecked());
    EXPECT_EQ(gProtocolVariant, pvC167);
    busy.reset();
    // A plain checkable action would lose its mark when clicked again, so the interface entry has
    // to hold on to it.
    window.menuEntry("mnuRS232")->trigger();
    EXPECT_TRUE(window.menuEntry("mnuRS232")->isChecked()) << "choosing the checked interface keeps it";
}

} // namespace
