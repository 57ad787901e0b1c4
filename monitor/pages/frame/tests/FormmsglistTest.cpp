// The events page "Сообщения" with its watcher driven tick by tick: the grid, its paging, the
// count it hands the main form and the pop-ups, which show one at a time.
#include "monitor/core/dialogs/MsgBoxModel.h"
#include "monitor/dialogs/Formmsg.h"
#include "monitor/pages/drawing/DrawGrid.h"
#include "monitor/pages/frame/Formmsglist.h"
#include "monitor/testing/FakeMainForm.h"
#include "monitor/testing/ModelValues.h"
#include "monitor/testing/TestApp.h"
#include "qel/controls/Qelpanel.h"
#include "testsupport/TempDir.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace monitor {
namespace {

// All three zones ask for a pop-up, so each change of zone queues one. The tests use 5 for
// "Норма", 15 for "Повышено" and 25, above both limits, for "Авария".
std::string model(bool messages)
{
    return std::string("[DEVICE]\r\nMSGEN=") + (messages ? "1" : "0") +
           "\r\n[PARAM_1]\r\nNAME=Давление\r\nPDO_SERVICE=1\r\nPDO_DEVICE=1\r\nPDO_PGN=1\r\nVAL_TYPE=FLOAT\r\nEXTRA=8\r\n"
           "ZONE_LIM_0=10\r\nZONE_COL_0=0\r\nZONE_TXT_0=Норма\r\nZONE_MSG_0=1\r\n"
           "ZONE_LIM_1=20\r\nZONE_COL_1=1\r\nZONE_TXT_1=Повышено\r\nZONE_MSG_1=1\r\n"
           "ZONE_COL_DEF=2\r\nZONE_TXT_DEF=Авария\r\nZONE_MSG_DEF=1\r\n";
}

// The boxes are windows of their own, so they are sought among the top-level widgets of the
// application. Hidden ones are passed over, as a closed box may still exist.
std::vector<TfrmMsg*> shownBoxes()
{
    std::vector<TfrmMsg*> boxes;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = dynamic_cast<TfrmMsg*>(w); box && box->isVisible())
            boxes.push_back(box);
    return boxes;
}

struct EventsPageFixture : ::testing::Test {
    explicit EventsPageFixture(bool messages = true)
    {
        // The model goes into the form before the page is made from that form.
        form.load(dir.writeWindows1251("JomMonitor.ini", model(messages)));
        window.setGeometry(0, 0, 1024, 768);
        center.setGeometry(0, 48, 1024, 656);
        page = test::pageFromTable<TfrmMsgList>(form, "Сообщения", &center);
        // A tick of the running timer would take a pop-up or log a zone between two steps of a
        // test.
        page->tmrAlarm.stop(); // the test ticks
        window.show();
        page->show();
    }
    // A box left open would outlive the page's test and be counted by shownBoxes() in the next
    // one.
    ~EventsPageFixture() override
    {
        for (TfrmMsg* box : shownBoxes())
            box->close();
    }

    // One tick of the watcher after the value arrived.
    void tick(float value)
    {
        // The value has to arrive first, since the tick looks at the zone the model holds at that
        // moment.
        test::receiveFloat(*form.qelManager(), 1, value);
        page->tmrAlarmTimer();
    }

    QApplication& app = test::testApp();
    testsupport::TempDir dir{"monitor_events_page"};
    test::FakeMainForm form;
    QWidget window;
    QWidget center{&window};
    TfrmMsgList* page = nullptr; // owned by center
};

TEST_F(EventsPageFixture, AFlappingValueShowsOnePopupAtATimeInTheirOrder)
{
    // Each value enters another zone, which makes four events. The first tick opens its pop-up at
    // once, and while that box is open the other three stay queued.
    tick(5.0f);
    tick(15.0f);
    tick(25.0f);
    tick(5.0f);
    ASSERT_EQ(shownBoxes().size(), 1u);
    EXPECT_EQ(form.events, 4);
    EXPECT_EQ(page->watcher()->popups().size(), 3u) << "the others wait";

    struct Expected {
        const char* text;
        int style;
        const char* countdown;
    };
    const Expected order[] = {
        {"Норма", 1, "OK ( 2 )"}, {"Повышено", 0, "OK ( 3 )"}, {"Авария", 0, "OK ( 3 )"}, {"Норма", 1, "OK ( 2 )"}};
    for (const Expected& e : order) {
        SCOPED_TRACE(e.text);
        // In the first round the box from above is still open and this tick must not add another.
        // In the later rounds the box before was closed, so the tick opens the next one.
        page->tmrAlarmTimer();
        const std::vector<TfrmMsg*> boxes = shownBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        TfrmMsg* box = boxes.front();
        EXPECT_EQ(box, page->popup());
        EXPECT_EQ(box->pCaption->Text().trimmed(), QStringLiteral("Давление"));
        EXPECT_EQ(box->pBody->Text(), QString::fromUtf8(e.text));
        EXPECT_EQ(box->pBody->ColorStart(), msgStyle(e.style).dark);
        // The button starts as plain "OK" and gets its countdown a little later, so the test lets
        // events run until the text changes, for two seconds at most.
        EXPECT_TRUE(test::waitFor([&] { return box->pOk->Text() != QStringLiteral("OK"); }, 2000));
        EXPECT_EQ(box->pOk->Text(), QString::fromUtf8(e.countdown));
        EXPECT_EQ(box->geometry().center(), window.geometry().center());
        // Closes the box and so frees the place for the next pop-up.
        box->done(1);
    }
    page->tmrAlarmTimer();
    EXPECT_TRUE(shownBoxes().empty());
}

TEST_F(EventsPageFixture, GridRowsPagingLabelAndClearing)
{
    tick(5.0f);
    EXPECT_EQ(page->gList->rowCount(), 1);
    EXPECT_TRUE(page->Label1->text().isEmpty()) << "one event";
    tick(15.0f);
    EXPECT_EQ(page->Label1->text(), QStringLiteral("Показаны с 1 по 2 из 2"));

    // The last value was 15, so the loop starts with 5 and every tick changes the zone: 2 + 40 =
    // 42 events.
    for (int i = 0; i < 40; ++i)
        tick(i % 2 == 0 ? 5.0f : 15.0f);
    const int rows = page->gList->visibleRows();
    // 656 is the height of the centre area. 64 and one row height come off before the division,
    // which drops a row that would fit only in part.
    EXPECT_EQ(rows, (656 - 64 - TfrmMsgList::kRowHeight) / TfrmMsgList::kRowHeight);
    EXPECT_EQ(page->Label1->text(), QStringLiteral("Показаны с 1 по %1 из 42").arg(rows));
    page->pDownMouseUp();
    // Holds as long as two full screens fit into the 42 events; with taller screens paging down
    // would stop earlier, at 42 - rows.
    EXPECT_EQ(page->gList->topRow(), rows);
    EXPECT_EQ(page->Label1->text(), QStringLiteral("Показаны с %1 по %2 из 42").arg(rows + 1).arg(2 * rows));
    page->pUpMouseUp();
    EXPECT_EQ(page->gList->topRow(), 0);

    const std::size_t waiting = page->watcher()->popups().size();
    page->pAddMouseUp();
    EXPECT_EQ(form.events, 0);
    // The grid keeps one row even with no events, so the row count alone does not tell an empty
    // list from a single event.
    EXPECT_EQ(page->gList->rowCount(), 1);
    EXPECT_TRUE(page->Label1->text().isEmpty());
    EXPECT_EQ(page->watcher()->popups().size(), waiting) << "the pop-ups still come";

    const QString shot = QStringLiteral(QEL_SCREENSHOT_DIR "/events_page.png");
    tick(25.0f);
    tick(5.0f);
    tick(15.0f);
    EXPECT_TRUE(window.grab().save(shot, "PNG"));
    std::printf("events page: %s\n", shot.toLocal8Bit().constData());
}

struct QuietEventsPageFixture : EventsPageFixture {
    QuietEventsPageFixture() : EventsPageFixture(false) {}
};

TEST_F(QuietEventsPageFixture, MessagesDisabledLogsButNeverShowsAPopup)
{
    // 5 and 25 lie in different zones, so the 12 ticks make 12 events and 12 pop-ups. Nothing
    // takes a pop-up off the queue, which therefore stands at its limit.
    for (int i = 0; i < 12; ++i)
        tick(i % 2 == 0 ? 5.0f : 25.0f);
    EXPECT_EQ(form.events, 12);
    EXPECT_TRUE(shownBoxes().empty());
    EXPECT_EQ(page->watcher()->popups().size(), EventWatcher::kMaxPopups);
}

} // namespace
} // namespace monitor
