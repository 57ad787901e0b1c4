/*
 * Checks ShowState against a fake main window that records marks, visibilities and tool tips in
 * maps keyed by control name. Each test sets the globals, asks for one or more redraws and reads
 * the maps back. Together the tests cover the visibility table for the three variants, the
 * coverage entry's dependence on the CRC setting, a variant out of range, the tool tips, and which
 * marks each kind of change may touch. Control names are spelled out as strings, so a changed name
 * constant shows up as a failure.
 */
#include "plclink/app/feedback/MenuState.h"

#include "plclink/image/ImageState.h"
#include "plclink/lifecycle/AppState.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/testing/FakeMainWindow.h"
#include "plclink/testing/FreshStateTest.h"

#include <gtest/gtest.h>

#include <set>

namespace plclink {
namespace {

class MenuStateTest : public test::FreshStateTest {
protected:
    // An entry that was never written counts as hidden, so a false result alone does not prove
    // that ShowState hid it.
    bool visible(const std::string& entry) const
    {
        const auto it = window.menuVisible.find(entry);
        return it != window.menuVisible.end() && it->second;
    }
    // A control without a recorded tip gives an empty string, the same as one whose tip was
    // cleared.
    std::string tip(const std::string& control) const
    {
        const auto it = window.toolTips.find(control);
        return it == window.toolTips.end() ? std::string() : it->second;
    }

    test::FakeMainWindow window;
};

// Sets the service switches that the visibility table reads. gWithCrc is not among them, so the
// visible mnuCodeCoverage expected in variant 3 relies on it being true already.
void setAllSwitches(bool on)
{
    gSupportExtendedController = gShowGotoCommands = gShowCommandProcessing = gServiceMode = gDebugMode = on;
    gSerTerminalEnabled = gComDumpEnabled = gTraceEnabled = gBreakpointsEnabled = gCodeCoverageEnabled = on;
    gShowMemorySettings = gShowH86LineLen = on;
}

TEST_F(MenuStateTest, MenuVisibilityFollowsVariantAndSwitches)
{
    // Visible with every switch on / with every switch off, in variants 1, 2, 3.
    struct Row {
        // The number is the variant, and on or off is the state of all switches; the order of
        // these fields is what the index into want relies on.
        const char* entry;
        bool on1, off1, on2, off2, on3, off3;
    };
    const Row rows[] = {
        {"mnubar4", false, false, false, false, true, false},
        {"mnuProtSystem3m", false, false, false, false, true, false},
        {"mnuProtSystem3s", false, false, false, false, true, false},
        {"mnuBar10", true, true, true, false, true, false},
        {"mnuGotoBootloader", false, false, true, false, true, false},
        {"mnuGotoRuntimeSystem", false, false, true, false, true, false},
        {"mnuGotoBootstrapLoader", true, true, false, false, false, false},
        {"mnuShowCommands", true, false, true, false, true, false},
        {"mnuTargetId", false, false, true, false, true, false},
        {"mnuSystemData", false, false, false, false, true, false},
        {"mnuSystemStatistic", false, false, true, false, true, true},
        {"mnuSerTerminal", true, false, true, false, true, false},
        {"mnuComDump", true, false, true, false, true, false},
        {"mnuTrace", false, false, true, false, false, false},
        {"mnuBreakpoint", false, false, true, false, false, false},
        {"mnuCodeCoverage", false, false, false, false, true, false},
        {"mnuFileSystem", false, false, true, true, true, true},
        {"mnuBar1", false, false, true, true, true, true},
        {"mnuLgToTxt", false, false, true, false, true, false},
        {"mnuMemorySettings", true, false, true, false, true, false},
        {"mnuH86LineLen", true, false, true, false, true, false},
        {"mnuProtSystem3", true, true, true, true, true, true},
    };
    for (int variant = 1; variant <= 3; ++variant) {
        // Switches on comes first, so in the second pass ShowState must actively hide what the
        // first one showed; a missing write would leave the entry visible and fail.
        for (bool on : {true, false}) {
            SCOPED_TRACE(testing::Message() << "variant " << variant << (on ? " switches on" : " switches off"));
            setAllSwitches(on);
            gProtocolVariant = static_cast<ProtocolVariant>(variant);
            ShowState(window, ShownState::ProtocolMenus);
            for (const Row& row : rows) {
                const bool want[] = {row.on1, row.off1, row.on2, row.off2, row.on3, row.off3};
                // Each variant takes two places in want, on before off: variant 2 with switches
                // off gives (2 - 1) * 2 + 1 = 3, which is off2.
                EXPECT_EQ(visible(row.entry), want[(variant - 1) * 2 + (on ? 0 : 1)]) << row.entry;
            }
            EXPECT_EQ(window.menuChecked("mnuProtSystem1"), variant == 1);
            EXPECT_EQ(window.menuChecked("mnuProtSystem2"), variant == 2);
            EXPECT_EQ(window.menuChecked("mnuProtSystem3"), variant == 3);
            // These two marks stay clear in all three variants, even in variant 3 with the
            // switches on, where the entries themselves are visible.
            EXPECT_FALSE(window.menuChecked("mnuProtSystem3m"));
            EXPECT_FALSE(window.menuChecked("mnuProtSystem3s"));
        }
    }
}

TEST_F(MenuStateTest, CodeCoverageHiddenWhileNoCrcIsChecked)
{
    // Variant 3 is the one variant whose table row can show the coverage entry, so gWithCrc alone
    // decides the result here.
    gProtocolVariant = pvTricore;
    gCodeCoverageEnabled = true;
    gWithCrc = false;
    ShowState(window, ShownState::ProtocolMenus);
    EXPECT_FALSE(visible("mnuCodeCoverage"));
    gWithCrc = true;
    // Setting gWithCrc changes nothing on the window by itself; the second redraw is what brings
    // the entry back.
    ShowState(window, ShownState::ProtocolMenus);
    EXPECT_TRUE(visible("mnuCodeCoverage"));
}

TEST_F(MenuStateTest, OtherVariantSetsOnlyTheBootstrapMarks)
{
    // Set by hand to values that a redraw for variant 1 or 3 would change, so that they reveal an
    // unwanted write.
    window.setMenuChecked("mnuProtSystem2", true);
    window.setMenuVisible("mnuTrace", true);
    gBootstrapMode = true;
    gBootstrapAutoMode = false;
    // 5 lies outside 1 to 3, so the variant's marks and the visibility table must be skipped.
    gProtocolVariant = static_cast<ProtocolVariant>(5);
    ShowState(window, ShownState::ProtocolMenus);
    EXPECT_TRUE(window.menuChecked("mnuBootstrap"));
    EXPECT_FALSE(window.menuChecked("mnuBootstrapAuto"));
    EXPECT_TRUE(window.menuChecked("mnuProtSystem2"));
    EXPECT_TRUE(visible("mnuTrace"));
}

TEST_F(MenuStateTest, ToolTipsFollowTheirMenuEntry)
{
    const char* controls[] = {"Download", "Upload",        "Verify",         "Run",
                              "Stop",     "SetTestpoints", "ShowTestPoints", "RefreshButton"};
    gShowToolTips = true;
    ShowState(window, ShownState::ToolTips);
    EXPECT_EQ(tip("Download"), "From PC to PLC");
    EXPECT_EQ(tip("ShowTestPoints"), "The patched and NOT executed code will be showed");
    for (const char* control : controls)
        EXPECT_FALSE(tip(control).empty()) << control;
    // Identity is not in the tip table, so it stays empty even while tips are on.
    EXPECT_EQ(tip("Identity"), "") << "Identity has no tip";
    // Switched off after the tips were filled, so the empty texts expected below must come from
    // the second redraw clearing them.
    gShowToolTips = false;
    ShowState(window, ShownState::ToolTips);
    for (const char* control : controls)
        EXPECT_EQ(tip(control), "") << control;
}

// Each change redraws its own marks and no others: a mark the user's click left (Qt toggles a
// checkable entry itself) stands until the state it shows changes.
TEST_F(MenuStateTest, EachChangeWritesOnlyTheMarksThatShowIt)
{
    // marks is the exact set of entries the change may write; the two flags tell whether it also
    // writes visibilities or tool tips.
    struct Case {
        ShownState shown;
        std::set<std::string> marks;
        bool visibilities, tips;
    };
    const Case cases[] = {
        {ShownState::Interface, {"mnuRS232", "mnuUSB", "mnuCAN"}, false, false},
        {ShownState::ProtocolMenus,
         {"mnuProtSystem1", "mnuProtSystem2", "mnuProtSystem3", "mnuProtSystem3m", "mnuProtSystem3s", "mnuBootstrap",
          "mnuBootstrapAuto"},
         true,
         false},
        {ShownState::ToolTips, {}, false, true},
        {ShownState::WithCrcMark, {"mnuWithCRC"}, false, false},
        {ShownState::CrcChoice, {"mnuWithCRC", "mnuNoCRC"}, false, false},
        {ShownState::ShowCommandsMark, {"mnuShowCommands"}, false, false},
        {ShownState::AskBeforeDownloadMark, {"mnuAskBeforeDownload"}, false, false},
        {ShownState::WelcomeGoodByeMark, {"mnuWelcomeGoodBye"}, false, false},
        {ShownState::ToolTipsMark, {"mnuToolTips"}, false, false},
        {ShownState::H86LineLengthMark, {"mnuH86LineLen"}, false, false},
    };
    // The variant must be one of 1 to 3: otherwise the ProtocolMenus case would write the two
    // bootstrap marks and no visibilities.
    gProtocolVariant = pvC167;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "change " << static_cast<int>(c.shown));
        // Emptied before each case, so whatever the maps hold afterwards was written by this one
        // change.
        window.menuCheck.clear();
        window.menuVisible.clear();
        window.toolTips.clear();
        ShowState(window, c.shown);
        std::set<std::string> written;
        // The entry's presence is what counts, not its value: a mark written as unchecked was
        // still written.
        for (const auto& [entry, checked] : window.menuCheck)
            written.insert(entry);
        EXPECT_EQ(written, c.marks);
        EXPECT_EQ(!window.menuVisible.empty(), c.visibilities);
        EXPECT_EQ(!window.toolTips.empty(), c.tips);
    }
}

// The marks show the settings as they stand, whichever way they were set.
TEST_F(MenuStateTest, MarksFollowTheirSettings)
{
    // The off pass follows the on pass on the same window, so each mark checked in the first must
    // be cleared again in the second.
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        // RS232 is chosen in neither pass, so its mark must stay clear while USB and CAN swap.
        gInterface = on ? ifUsb : ifCan;
        gWithCrc = on;
        gShowCommandProcessingChecked = gAskBeforeDownload = gWelcomeGoodBye = gShowToolTips = on;
        // 32 is the one length that checks the mark; 16 serves as a different length.
        gH86LineLen = on ? 32 : 16;
        for (const ShownState shown : {ShownState::Interface, ShownState::CrcChoice, ShownState::ShowCommandsMark,
                                       ShownState::AskBeforeDownloadMark, ShownState::WelcomeGoodByeMark,
                                       ShownState::ToolTipsMark, ShownState::H86LineLengthMark})
            ShowState(window, shown);
        EXPECT_FALSE(window.menuChecked("mnuRS232"));
        EXPECT_EQ(window.menuChecked("mnuUSB"), on);
        EXPECT_EQ(window.menuChecked("mnuCAN"), !on);
        EXPECT_EQ(window.menuChecked("mnuWithCRC"), on);
        EXPECT_EQ(window.menuChecked("mnuNoCRC"), !on);
        for (const char* entry :
             {"mnuShowCommands", "mnuAskBeforeDownload", "mnuWelcomeGoodBye", "mnuToolTips", "mnuH86LineLen"})
            EXPECT_EQ(window.menuChecked(entry), on) << entry;
    }
}

} // namespace
} // namespace plclink
