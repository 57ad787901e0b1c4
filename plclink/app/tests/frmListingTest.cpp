/*
 * Checks that the listing window is one shared object, hidden at first, and that tool tips are set
 * on its buttons by name.
 */
#include "plclink/app/frmListing.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace {

TEST(frmListing, ExistsHiddenWithTheCoverageButtons)
{
    frmListing& window = plclink::app::ListingWindow();
    EXPECT_EQ(&window, &plclink::app::ListingWindow());
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.SetTestpoints->text(), "Set Testpoints");
    EXPECT_EQ(window.ShowTestPoints->text(), "Show Testpoints");
    EXPECT_EQ(window.RefreshButton->text(), "Refresh Display");
}

TEST(frmListing, ToolTipsReachOnlyItsButtons)
{
    EXPECT_TRUE(plclink::app::SetListingToolTip("ShowTestPoints", "tip"));
    EXPECT_EQ(plclink::app::ListingWindow().ShowTestPoints->toolTip(), "tip");
    // An empty text removes the tip, so the shared window keeps nothing from this test.
    EXPECT_TRUE(plclink::app::SetListingToolTip("ShowTestPoints", ""));
    EXPECT_EQ(plclink::app::ListingWindow().ShowTestPoints->toolTip(), "");
    EXPECT_FALSE(plclink::app::SetListingToolTip("Download", "tip"));
}

} // namespace
