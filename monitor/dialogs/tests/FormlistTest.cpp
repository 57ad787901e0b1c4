#include "monitor/dialogs/Formlist.h"
#include "monitor/dialogs/ListGrid.h"
#include "monitor/testing/TestApp.h"
#include "qel/controls/Qelpanel.h"

#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace monitor {
namespace {

struct ListFixture : ::testing::Test {
    QApplication& app = test::testApp();

    static void press(qel::TQelPanel* button) { emit button->OnMouseUp(button, Qt::LeftButton, {}, 1, 1); }

    // The dialog at its design size with a list of n items, shown.
    TfrmList& open(int n, int index)
    {
        for (int i = 0; i < n; ++i)
            items.push_back("Параметр " + std::to_string(i + 1));
        list.InitList(QStringLiteral("Выбор параметра"), items, index);
        list.show();
        return list;
    }

    std::vector<std::string> items;
    TfrmList list{nullptr};
};

TEST_F(ListFixture, DesignSizeGivesRowsOf52AndThePreselectedItemOnTop)
{
    open(20, 5);
    EXPECT_EQ(list.gList->height(), 432);
    EXPECT_EQ(list.gList->rowHeight(), 52);
    EXPECT_EQ(list.gList->rowCount(), 20);
    EXPECT_EQ(list.gList->selectedRow(), 5);
    EXPECT_EQ(list.gList->topRow(), 5);
    EXPECT_EQ(list.pCaption->Text(), QStringLiteral("  Выбор параметра"));

    list.resize(542, 484); // over the main page's gauge
    EXPECT_EQ(list.gList->height(), 376);
    EXPECT_EQ(list.gList->rowHeight(), 52);
}

TEST_F(ListFixture, OkGivesTheSelectedItem)
{
    open(3, 1);
    press(list.panOK);
    EXPECT_EQ(list.result(), 1);
    EXPECT_EQ(list.m_ItemIndex, 1);
    EXPECT_EQ(list.m_ItemText, QStringLiteral("Параметр 2"));
}

TEST_F(ListFixture, OkWithNothingChosenGivesNoItem)
{
    struct Case {
        int count;
        int index;
    };
    // An empty list, and callers' indexes past either end, which must not be read.
    for (const Case c : {Case{0, 0}, Case{3, 3}, Case{3, -1}, Case{3, 1000000}}) {
        SCOPED_TRACE(c.index);
        items.clear();
        open(c.count, c.index);
        EXPECT_EQ(list.gList->selectedRow(), -1);
        press(list.panOK);
        EXPECT_EQ(list.result(), 1);
        EXPECT_EQ(list.m_ItemIndex, -1);
        EXPECT_TRUE(list.m_ItemText.isEmpty());
    }
}

TEST_F(ListFixture, CloseGivesTwo)
{
    open(3, 0);
    QTimer::singleShot(20, &list, [&] { press(list.btnClose); });
    EXPECT_EQ(list.ShowModal(), 2);
}

TEST_F(ListFixture, ATapOnARowChoosesIt)
{
    open(10, 0);
    list.gList->setTopRow(2);
    QTest::mouseClick(list.gList, Qt::LeftButton, {}, QPoint(100, 52 + 20)); // the second row shown
    EXPECT_EQ(list.result(), 1);
    EXPECT_EQ(list.m_ItemIndex, 3);
    EXPECT_EQ(list.m_ItemText, QStringLiteral("Параметр 4"));
}

TEST_F(ListFixture, HeldArrowMovesOnceThenRepeats)
{
    open(30, 0);
    emit list.panDown->OnMouseDown(list.panDown, Qt::LeftButton, {}, 1, 1);
    EXPECT_EQ(list.gList->selectedRow(), 1) << "one row at once";
    EXPECT_EQ(list.m_ScrollKey, Qt::Key_Down);
    EXPECT_TRUE(list.tmrScroll.isActive());
    EXPECT_EQ(list.tmrScroll.interval(), 1000);
    for (int tick = 0; tick < 10; ++tick) {
        list.tmrScrollTimer();
        EXPECT_EQ(list.tmrScroll.interval(), 100);
    }
    EXPECT_EQ(list.gList->selectedRow(), 11);
    EXPECT_EQ(list.gList->topRow(), 11 - 8 + 1) << "the selection stays in view";

    // Lifting the finger off the button, even beside it, stops the repeat.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(-30, -30), QPointF(-30, -30), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(list.panDown, &release);
    EXPECT_FALSE(list.tmrScroll.isActive());

    emit list.panUp->OnMouseDown(list.panUp, Qt::LeftButton, {}, 1, 1);
    EXPECT_EQ(list.gList->selectedRow(), 10);
    list.tmrScrollTimer();
    EXPECT_EQ(list.gList->selectedRow(), 9);
    for (int tick = 0; tick < 20; ++tick)
        list.tmrScrollTimer();
    EXPECT_EQ(list.gList->selectedRow(), 0) << "held at the first row";
    EXPECT_EQ(list.gList->topRow(), 0);
}

// Three items and a preselected second one: all three stay in view rather than the first being
// scrolled away above empty rows; near the end of a long list the last rows fill the grid.
TEST_F(ListFixture, AShortListOrItsEndShowsNoEmptyRowsWhileItemsHide)
{
    open(3, 1);
    EXPECT_EQ(list.gList->selectedRow(), 1);
    EXPECT_EQ(list.gList->topRow(), 0);
    list.close();
    items.clear();
    open(20, 17);
    EXPECT_EQ(list.gList->topRow(), 20 - 8);
}

TEST_F(ListFixture, RowsAlternateAndTheSelectionIsGreen)
{
    open(3, 1);
    list.gList->setTopRow(0);
    const QImage img = list.gList->grab().toImage();
    EXPECT_EQ(img.pixelColor(1, 10), QColor(0x00, 0x20, 0x30)) << "row 0";
    EXPECT_EQ(img.pixelColor(1, 52 + 10), QColor(0x00, 0x18, 0x20)) << "row 1 outside its inner rectangle";
    EXPECT_EQ(img.pixelColor(200, 52 + 10), QColor(0x00, 0xFF, 0x80)) << "row 1 selected";
    // Black text of the selected row, white of the others.
    int black = 0;
    for (int x = 4; x < 120; ++x)
        for (int y = 52 + 2; y < 104 - 2; ++y)
            black += img.pixelColor(x, y) == QColor(Qt::black);
    EXPECT_GT(black, 20);
    list.grab().save(QStringLiteral(QEL_SCREENSHOT_DIR "/dialog_list.png"));
}

} // namespace
} // namespace monitor
