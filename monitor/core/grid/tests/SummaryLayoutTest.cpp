/*
 * Checks the arithmetic of the summary grid and of text placement inside a cell, with plain
 * numbers and no widgets. Most layouts use the page's real size, where 435 / 31 gives 14 rows; one
 * uses a grid too low for a single row, to reach the lower limit.
 */
#include "monitor/core/grid/CellTextLayout.h"
#include "monitor/core/grid/SummaryLayout.h"

#include <gtest/gtest.h>

namespace monitor {
namespace {

// The page's grid: 1008 x 435 gives 14 rows, 13 items per pair.
constexpr int kGridWidth = 1008;
constexpr int kGridHeight = 435;

TEST(SummaryLayoutTest, ItemCountGivesPairsAndPagingButtons)
{
    struct Case {
        int items;
        int cols;
        bool rightAtStart;
        bool rightAfterOneStep;
    };
    // The counts sit on both sides of each full pair. With 27 items there are 6 columns: from
    // column 0 the last shown is 3, short of 5, so paging right is possible; from column 2 it is
    // 5, so it is not. 53 items make 10 columns and leave room after one step.
    const Case cases[] = {
        {0, 1, false, false},  {1, 2, false, false}, {13, 2, false, false}, {14, 4, false, false},
        {26, 4, false, false}, {27, 6, true, false}, {30, 6, true, false},  {53, 10, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.items);
        const SummaryLayout l(c.items, kGridWidth, kGridHeight);
        EXPECT_EQ(l.rowCount(), 14);
        EXPECT_EQ(l.colCount(), c.cols);
        EXPECT_FALSE(SummaryLayout::leftEnabled(0));
        EXPECT_EQ(l.rightEnabled(0), c.rightAtStart);
        EXPECT_EQ(l.rightEnabled(2), c.rightAfterOneStep);
        EXPECT_TRUE(SummaryLayout::leftEnabled(2));
    }
}

TEST(SummaryLayoutTest, TwoPairsFillTheWidth)
{
    const SummaryLayout l(30, kGridWidth, kGridHeight);
    EXPECT_EQ(l.columnWidth(0), 380);
    // Half the width less the name column: 1008 / 2 - 380 = 124.
    EXPECT_EQ(l.columnWidth(1), 124);
    EXPECT_EQ(l.columnWidth(4), 380);
    EXPECT_EQ(l.columnWidth(0) + l.columnWidth(1) + l.columnWidth(2) + l.columnWidth(3), kGridWidth);
}

TEST(SummaryLayoutTest, ItemsRunDownEachPairWithAlternatingBackground)
{
    const SummaryLayout l(30, kGridWidth, kGridHeight);
    EXPECT_EQ(l.itemIndex(0, 1), 0);
    EXPECT_EQ(l.itemIndex(1, 13), 12);
    EXPECT_EQ(l.itemIndex(2, 1), 13);
    // Column 5 is in the third pair: 2 * 13 + 4 - 1 = 29, the last of the 30 items.
    EXPECT_EQ(l.itemIndex(5, 4), 29);
    EXPECT_EQ(SummaryLayout::itemBackground(0), 0x302000u);
    EXPECT_EQ(SummaryLayout::itemBackground(1), 0x201800u);
    // With 13 items a pair, neighbours in one row differ by an odd number, so the shades alternate
    // across pairs too.
    EXPECT_EQ(SummaryLayout::itemBackground(l.itemIndex(2, 1)), 0x201800u) << "item 13";
}

TEST(SummaryLayoutTest, GridTooLowForTwoRowsKeepsOneItemRow)
{
    // 20 / 31 is 0, raised to 2 rows; one item per pair then needs three pairs for three items.
    const SummaryLayout l(3, kGridWidth, 20);
    EXPECT_EQ(l.rowCount(), 2);
    EXPECT_EQ(l.colCount(), 6);
}

TEST(CellTextLayoutTest, AlignmentsAndVerticalCentre)
{
    const CellRect cell{100, 31, 124, 31};
    struct Case {
        int align;
        CellPoint want;
    };
    // Vertically 31 + (31 - 16) / 2 = 38. Alignment 7 stands for any other value and lands at 158,
    // as 2 does.
    const Case cases[] = {{0, {104, 38}}, {1, {100 + 37, 38}}, {2, {100 + 124 - 50 - 16, 38}}, {7, {158, 38}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.align);
        EXPECT_EQ(cellTextOrigin(cell, 50, 16, c.align), c.want);
    }
    EXPECT_EQ(cellTextOrigin({0, 0, 10, 10}, 13, 13, 1), (CellPoint{-1, -1})) << "halves round toward zero";
}

} // namespace
} // namespace monitor
