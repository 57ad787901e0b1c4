/*
 * Checks the one shared listing window: its accessor returns the same hidden object on repeated
 * calls, and a tooltip set by control name arrives on that window's button.
 */
#include "plclink/diag/windows/frmListing.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace {

TEST(frmListing, ExistsHiddenWithTheCoverageButtons)
{
    frmListing& window = plclink::diag::ListingWindow();
    EXPECT_EQ(&window, &plclink::diag::ListingWindow());
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.SetTestpoints->text(), "Set Testpoints");
    EXPECT_EQ(window.ShowTestPoints->text(), "Show Testpoints");
    EXPECT_EQ(window.RefreshButton->text(), "Refresh Display");
}

TEST(frmListing, ToolTipsReachOnlyItsButtons)
{
    EXPECT_TRUE(plclink::diag::SetListingToolTip("ShowTestPoints", "tip"));
    EXPECT_EQ(plclink::diag::ListingWindow().ShowTestPoints->toolTip(), "tip");
    // The window outlives this test, so the empty text also takes the tip off again.
    EXPECT_TRUE(plclink::diag::SetListingToolTip("ShowTestPoints", ""));
    EXPECT_EQ(plclink::diag::ListingWindow().ShowTestPoints->toolTip(), "");
    EXPECT_FALSE(plclink::diag::SetListingToolTip("Download", "tip"));
}

} // namespace
