/*
 * Checks the list dialog's helpers: row height, alternating row colours, preselection and the item
 * handed back on OK. They share the convention that -1 stands for no row, and an index outside the
 * items must end there instead of reading past the list.
 */
#include "monitor/core/dialogs/ListChoice.h"

#include <gtest/gtest.h>

namespace monitor {
namespace {

TEST(ListChoice, RowHeightFillsTheGridInTenths)
{
    struct Case {
        int clientHeight;
        int rowHeight;
    };
    // 432: 82 tenths, rows of 52; 376 (over the main page's gauge): 72 tenths, 52.
    const Case cases[] = {{432, 52}, {376, 52}, {560, 53}, {500, 53}, {56, 37}, {1, 2}, {0, 1}};
    // Even a client height of 0 must give a row height of at least 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clientHeight);
        EXPECT_EQ(listRowHeight(c.clientHeight), c.rowHeight);
    }
}

TEST(ListChoice, RowsAlternateFromEven)
{
    EXPECT_EQ(listRowBackground(0), 0x302000u);
    EXPECT_EQ(listRowBackground(1), 0x201800u);
    EXPECT_EQ(listRowBackground(2), 0x302000u);
}

TEST(ListChoice, CallersIndexOutsideTheItemsPreselectsNothing)
{
    EXPECT_EQ(listPreselectedRow(0, 3), 0);
    EXPECT_EQ(listPreselectedRow(2, 3), 2);
    EXPECT_EQ(listPreselectedRow(3, 3), -1);
    EXPECT_EQ(listPreselectedRow(-1, 3), -1);
    EXPECT_EQ(listPreselectedRow(0, 0), -1);
    // The largest int would overflow in a range check that adds one to the index.
    EXPECT_EQ(listPreselectedRow(2147483647, 3), -1);
    // An empty list still has one grid row, so row 0 can be selected there without an item behind
    // it.
    EXPECT_EQ(listGridRows(0), 1);
    EXPECT_EQ(listGridRows(5), 5);
}

TEST(ListChoice, OkGivesTheSelectedItemOrNothing)
{
    const std::vector<std::string> items{"Нагрузка", "Глубина"};
    EXPECT_EQ(listChoice(items, 1), (ListChoice{1, "Глубина"}));
    EXPECT_EQ(listChoice(items, 2), (ListChoice{-1, ""}));
    EXPECT_EQ(listChoice(items, -1), (ListChoice{-1, ""}));
    EXPECT_EQ(listChoice({}, 0), (ListChoice{-1, ""})) << "the empty row of an empty list";
}

} // namespace
} // namespace monitor
