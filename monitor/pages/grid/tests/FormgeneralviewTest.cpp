/*
 * Runs the summary page from the page table against small generated models and checks paging, cell
 * contents and painted pixels. A test passes its model text to start, which loads it and shows the
 * page, then feeds values through receive and reads cells back with describeCell. The item counts
 * in the tests rest on the fixture's page size, which gives 13 items to a column pair.
 */
#include "monitor/pages/PageTable.h"
#include "monitor/pages/base/MainForm.h"
#include "monitor/pages/drawing/DrawGrid.h"
#include "monitor/pages/grid/Formgeneralview.h"
#include "monitor/testing/FakeMainForm.h"
#include "monitor/testing/ModelIni.h"
#include "monitor/testing/TestApp.h"
#include "qel/controls/Qelpanel.h"
#include "qel/model/Qelmanager.h"
#include "testsupport/TempDir.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <memory>

namespace monitor {
namespace {

struct SummaryFixture : ::testing::Test {
    // The page from the page table at its design size: a grid of 1008 x 435, 13 items per pair.
    TfrmGeneralView& start(const std::string& model)
    {
        // The model is loaded before the page is made: the page takes its parameter list in the
        // constructor and would not see later additions.
        form.qelManager()->SetIniFile(dir.writeWindows1251("JomMonitor.ini", model));
        center.setGeometry(0, 48, 1024, 656);
        auto* page = test::pageFromTable<TfrmGeneralView>(form, "Сводка", &center);
        center.show();
        page->show();
        // Set after show, so the layout being tested is the one for this size.
        page->resize(1021, 502);
        return *page;
    }

    // Feeds a value in by the receiving path: the float's bits are packed as a message under the
    // parameter's own key and handed to SetData, so validity and zone are worked out by the model
    // itself.
    void receive(std::uint32_t id, float value)
    {
        std::vector<std::uint8_t> block;
        qel::appendQelMsg(block, {form.qelManager()->GetObj(id)->DataKey, std::bit_cast<std::uint32_t>(value)});
        form.qelManager()->SetData(block);
    }

    QApplication& app = test::testApp(); // before the widgets
    testsupport::TempDir dir{"monitor_test"};
    test::FakeMainForm form;
    QWidget center; // goes first, and the page with it
};

TEST_F(SummaryFixture, ThirtyItemsPageRightOnceAndBack)
{
    // Parameters 31 and 32 lack the summary flag and must stay out of the list.
    TfrmGeneralView& page = start(test::floatParams(1, 30, qel::epSummary) + test::floatParams(31, 32, 0));
    ASSERT_EQ(page.items().size(), 30u);
    // 13 items and the header make 14 rows; 30 items need three pairs, 13 + 13 + 4, and so six
    // columns.
    EXPECT_EQ(page.gList->rowCount(), 14);
    EXPECT_EQ(page.gList->colCount(), 6);
    EXPECT_FALSE(page.pLeft->isEnabled());
    EXPECT_TRUE(page.pRight->isEnabled());

    page.pRightMouseUp();
    EXPECT_EQ(page.gList->leftCol(), 2);
    EXPECT_TRUE(page.pLeft->isEnabled());
    // From column 2 the screen shows columns 2 to 5, which ends with the last pair.
    EXPECT_FALSE(page.pRight->isEnabled());
    // The first pair holds items 0 to 12, so column 2 opens with item 13, the fourteenth channel.
    EXPECT_EQ(page.describeCell(2, 1).text, QStringLiteral("Канал 14"));

    page.pLeftMouseUp();
    EXPECT_EQ(page.gList->leftCol(), 0);
    EXPECT_FALSE(page.pLeft->isEnabled());
    EXPECT_TRUE(page.pRight->isEnabled());
}

TEST_F(SummaryFixture, TwentySixItemsFitOneScreen)
{
    // 26 is exactly two pairs of 13, the largest list that needs no paging. The second flag shows
    // that a parameter is picked when it has other marks as well.
    TfrmGeneralView& page = start(test::floatParams(1, 26, qel::epSummary | qel::epRecorded));
    EXPECT_EQ(page.gList->colCount(), 4);
    EXPECT_FALSE(page.pLeft->isEnabled());
    EXPECT_FALSE(page.pRight->isEnabled());
}

TEST_F(SummaryFixture, CellsShowNameValueUnitAndZoneColour)
{
    const std::string zoned = "ZONE_LIM_0=10\r\nZONE_COL_0=0\r\nZONE_LIM_1=20\r\nZONE_COL_1=1\r\nZONE_COL_DEF=2\r\n";
    // The zone keys follow the section of parameter 1 directly and so belong to it. Parameter 5
    // has no summary flag, which leaves four items.
    TfrmGeneralView& page = start(test::floatParams(1, 1, qel::epSummary) + zoned +
                                  test::floatParams(2, 4, qel::epSummary, true) + test::floatParams(5, 5, 0));
    ASSERT_EQ(page.items().size(), 4u);

    const SummaryCell header = page.describeCell(1, 0);
    EXPECT_TRUE(header.header);
    EXPECT_EQ(header.text, QStringLiteral("Значение"));
    EXPECT_EQ(page.describeCell(0, 0).text, QStringLiteral("Параметр"));

    const SummaryCell name = page.describeCell(0, 1);
    EXPECT_EQ(name.text, QStringLiteral("Канал 1"));
    EXPECT_EQ(name.alignment, 0);
    EXPECT_EQ(name.color, 0xFFFFFFu);

    SummaryCell value = page.describeCell(1, 1);
    EXPECT_EQ(value.text, QStringLiteral("--")) << "not valid yet";
    EXPECT_EQ(value.color, 0xFFFFFFu);
    EXPECT_EQ(value.alignment, 2);

    struct Case {
        float value;
        const char* text;
        std::uint32_t color;
    };
    // The limits are 10 and 20: 5 falls in the first zone, 15.25 in the second, and 99 is above
    // both and takes the default colour.
    const Case cases[] = {
        {5.0f, "5.00 бар", 0x80FF00}, {15.25f, "15.25 бар", 0x00FFFF}, {99.0f, "99.00 бар", 0x0000FF}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        receive(1, c.value);
        value = page.describeCell(1, 1);
        EXPECT_EQ(value.text, QString::fromUtf8(c.text));
        EXPECT_EQ(value.color, c.color);
    }

    receive(3, 2.5f);
    EXPECT_EQ(page.describeCell(1, 3).text, QStringLiteral("2.50")) << "no unit, no trailing blank";
    receive(2, 7.0f);
    form.qelManager()->GetObj(2u)->ZoneIndex = -1; // as after a receive time-out
    EXPECT_EQ(page.describeCell(1, 2).color, 0xFFFFFFu) << "no current zone: white";

    EXPECT_EQ(page.describeCell(0, 1).background, 0x302000u);
    EXPECT_EQ(page.describeCell(0, 2).background, 0x201800u);
    // The shade goes by item and not by row: item 13 stands in row 1 beside item 0 but has the
    // shade of item 1.
    EXPECT_EQ(page.describeCell(2, 1).background, 0x201800u) << "item 13";
    EXPECT_TRUE(page.describeCell(0, 5).text.isEmpty()) << "past the list: background only";
}

TEST_F(SummaryFixture, PaintedGridShowsTheZoneColourOfTheValue)
{
    TfrmGeneralView& page = start(test::floatParams(1, 1, qel::epSummary) + "ZONE_LIM_0=10\r\nZONE_COL_0=2\r\n");
    receive(1, 3.0f);
    const QImage img = page.gList->grab().toImage();
    // The value cell of item 0: right part of column 1, row 1.
    bool red = false;
    // One pixel of pure red is enough, as the exact place of the glyphs and their smoothed edges
    // depend on the font. The colour number 0x0000FF has red in its low byte.
    for (int x = 380; x < 504 && !red; ++x)
        for (int y = 31; y < 62 && !red; ++y)
            red = img.pixelColor(x, y) == QColor(255, 0, 0);
    EXPECT_TRUE(red);
    // Taken at the left edge, before the name's text begins.
    EXPECT_EQ(img.pixelColor(2, 33), QColor(0x00, 0x20, 0x30)) << "item 0 background";
    EXPECT_EQ(img.pixelColor(2, 2), QColor(0x80, 0x80, 0x80)) << "header";
}

} // namespace
} // namespace monitor
