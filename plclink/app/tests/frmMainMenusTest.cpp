#include "plclink/app/frmCan.h"
#include "plclink/app/frmListing.h"
#include "plclink/app/frmMain.h"
#include "plclink/link/base/GlobalState.h"
#include "plclink/link/can/CanWindowServices.h"
#include "plclink/link/feedback/StatusDisplay.h"
#include "plclink/link/protocol/ProtocolSwitch.h"
#include "plclink/testing/FreshStateTest.h"
#include "plclink/app/tests/QuietStart.h"

#include <QAction>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using namespace plclink;

class frmMainMenusTest : public plclink::testing::FreshStateTest {
protected:
    void SetUp() override
    {
        window.setStartUpConfig(std::make_unique<plclink::testing::RecordingConfig>(written));
        window.Load();
    }
    bool shown(const char* entry) const { return window.menuEntry(entry)->isVisible(); }

    plclink::testing::ProgramFolder folder;
    std::vector<std::string> written;
    frmMain window;
};

TEST_F(frmMainMenusTest, StartUpShowsVariant2AndRegistersTheCanWindow)
{
    EXPECT_TRUE(window.menuEntry("mnuProtSystem2")->isChecked());
    EXPECT_FALSE(window.menuEntry("mnuProtSystem1")->isChecked());
    EXPECT_TRUE(shown("mnuFileSystem"));
    EXPECT_FALSE(shown("mnuGotoBootstrapLoader"));
    EXPECT_EQ(CanWindow(), &app::CanSettingsWindow());
}

TEST_F(frmMainMenusTest, SwitchingTheVariantRedrawsTheMenus)
{
    gServiceMode = true;
    gTraceEnabled = true;
    std::int16_t variant = 3;
    SetProtocolVariant(variant);
    EXPECT_TRUE(window.menuEntry("mnuProtSystem3")->isChecked());
    EXPECT_FALSE(window.menuEntry("mnuProtSystem2")->isChecked());
    EXPECT_TRUE(shown("mnuSystemData"));
    EXPECT_TRUE(shown("mnuSystemStatistic"));
    EXPECT_FALSE(shown("mnuTrace"));
    variant = 1;
    SetProtocolVariant(variant);
    EXPECT_TRUE(window.menuEntry("mnuProtSystem1")->isChecked());
    EXPECT_TRUE(shown("mnuGotoBootstrapLoader"));
    EXPECT_FALSE(shown("mnuFileSystem"));
    EXPECT_FALSE(shown("mnuTargetId"));
}

TEST_F(frmMainMenusTest, ToolTipsReachTheButtonsAndTheListFileWindow)
{
    window.setMenuChecked("mnuToolTips", true);
    UpdateToolTips();
    EXPECT_EQ(window.button("Download")->toolTip(), "From PC to PLC");
    EXPECT_EQ(window.button("Stop")->toolTip(), "Stop the application program");
    EXPECT_EQ(window.button("Identity")->toolTip(), "");
    EXPECT_EQ(app::ListingWindow().SetTestpoints->toolTip(), "The code will be patched for coverage checking");
    EXPECT_EQ(app::ListingWindow().RefreshButton->toolTip(), "Updates the results of the coverage checking");
    EXPECT_FALSE(app::ListingWindow().isVisible());
    window.setMenuChecked("mnuToolTips", false);
    UpdateToolTips();
    EXPECT_EQ(window.button("Download")->toolTip(), "");
    EXPECT_EQ(app::ListingWindow().ShowTestPoints->toolTip(), "");
}

} // namespace
