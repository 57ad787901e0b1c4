/*
 * Drives the chart page as an operator would, with a fake main form, a real model and history
 * engine, and prepared answers for the modal lists. A test writes the [GRAPH] settings, feeds
 * values into the histories, makes the page, which loads its charts from the file, and calls the
 * one-second timer handler by hand. It then looks at the points, labels and panels, or at the
 * pixels of a grabbed image. Settings have to be written before the page is made, and a chart has
 * points only after a tick or a change of span.
 */
#include "monitor/dialogs/Formlist.h"
#include "monitor/dialogs/ListGrid.h"
#include "monitor/pages/charts/ChartLineView.h"
#include "monitor/pages/charts/Formgraph.h"
#include "monitor/pages/charts/Framegraph.h"
#include "monitor/pages/drawing/DrawCellText.h"
#include "monitor/testing/FakeMainForm.h"
#include "monitor/testing/HistoryEngine.h"
#include "monitor/testing/ModalAnswers.h"
#include "monitor/testing/ModelIni.h"
#include "monitor/testing/ModelValues.h"
#include "monitor/testing/TestApp.h"
#include "platform/ini/IniFile.h"
#include "qel/controls/Qelpanel.h"
#include "qel/model/Qelmanager.h"
#include "testsupport/TempDir.h"

#include <QPointer>
#include <QTime>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace monitor {
namespace {

using test::press;

// Channels 1..6 to chart, channel 1 with zones, channel 7 with the limits 10 and -10.
std::string model()
{
    // Keys added after a floatParams call belong to the last channel it wrote, so channels 1 and 7
    // each end a call of their own before their extra keys. Channels 8 and 9 carry no flags and
    // must not turn up in the parameter list, which leaves seven rows.
    const int chartable = qel::epSelectable | qel::epRecorded;
    return test::floatParams(1, 1, chartable) +
           "ZONE_LIM_0=10\r\nZONE_COL_0=0\r\nZONE_LIM_1=20\r\nZONE_COL_1=1\r\nZONE_COL_DEF=2\r\n" +
           test::floatParams(2, 6, chartable) + test::floatParams(7, 7, chartable) + "VAL_MIN=10\r\nVAL_MAX=-10\r\n" +
           test::floatParams(8, 9, 0);
}

struct GraphFixture : ::testing::Test {
    GraphFixture()
    {
        form.load(dir.writeWindows1251("JomMonitor.ini", model()));
        form.files.settingsFile = dir.file("JomMonitor.cfg");
        // The engine is built on the loaded model, so the load comes first, and the form gets the
        // engine before a page is made. A test that wants no engine takes it away again.
        engine = std::make_unique<test::HistoryEngine>(*form.qelManager(), form.recorded);
        form.SetStorage(&engine->engine());
        center.setGeometry(0, 48, 1024, 656);
        // A child widget is visible only when its parent is. Without this the page would count as
        // hidden and the ticks would rebuild nothing.
        center.show();
    }

    // The page from the page table, as the main form makes it.
    std::unique_ptr<TfrmGraph> makePage()
    {
        // The page is a child of center but is owned by the returned pointer. Destroying it takes
        // it out of its parent's child list, so center does not delete it again.
        std::unique_ptr<TfrmGraph> page(test::pageFromTable<TfrmGraph>(form, "График", &center));
        page->show();
        return page;
    }

    // Seconds of history for a channel, the values 1, 2, ... n, and its current value.
    void history(std::uint32_t id, int seconds)
    {
        qel::TQelParam* p = form.qelManager()->GetObj(id);
        for (int s = 1; s <= seconds; ++s) {
            test::receiveFloat(*form.qelManager(), id, static_cast<float>(s));
            // The value is received first and then pushed, so the history gets the number just
            // set, in its stored form. After the loop the current value is the newest of the
            // history, which also decides the zone colour of the whole line.
            engine->engine().PushHistory(p, static_cast<std::int32_t>(p->Value));
        }
    }

    // Adds a chart of the list row.
    static void addChart(TfrmGraph& page, int row)
    {
        // AddChart opens a modal list and returns only when that is closed, so the answer has to
        // be in place before the call. Rows count from 0 and channels from 1: row 3 charts channel
        // 4.
        test::withAnswers({test::answerOf<TfrmList>([row](TfrmList& list) {
                              list.gList->setSelectedRow(row);
                              press(list.panOK);
                          })},
                          [&] { page.AddChart(); });
    }

    static std::vector<std::int32_t> chartIds(const TfrmGraph& page)
    {
        std::vector<std::int32_t> ids;
        for (const TfrGraph* f : page.frames())
            ids.push_back(f->object()->Id);
        return ids;
    }

    void writeGraph(const std::string& keys)
    {
        platform::IniFile ini(form.files.settingsFile);
        // The old keys go first, so a key the test leaves out is really missing from the file and
        // not left over from an earlier page.
        for (const char* key : {"INTERVAL", "ITEM0", "ITEM1", "ITEM2"})
            ini.deleteKey("GRAPH", key);
        std::string section = keys;
        // Each line needs its closing '\n': text after the last one is not written.
        for (std::size_t at; (at = section.find('\n')) != std::string::npos;) {
            const std::string line = section.substr(0, at);
            section.erase(0, at + 1);
            const auto eq = line.find('=');
            ini.writeString("GRAPH", line.substr(0, eq), line.substr(eq + 1));
        }
    }

    QApplication& app = test::testApp(); // before the widgets
    testsupport::TempDir dir{"monitor_graph_page"};
    test::FakeMainForm form;
    // Refers to the form's model and recordings. Members are destroyed in reverse order, so the
    // engine, declared after the form, goes before them.
    std::unique_ptr<test::HistoryEngine> engine;
    QWidget center; // goes after the page, which may be freed first
};

TEST_F(GraphFixture, AnHourOverHundredSecondsIsHundredColouredAndThirtyFiveHundredGreyPoints)
{
    writeGraph("INTERVAL=60\nITEM0=1\n");
    history(1, 100);
    auto page = makePage();
    ASSERT_EQ(page->frames().size(), 1u);
    TfrGraph& frame = *page->frames()[0];
    page->Timer1Timer();
    const auto& points = frame.points();
    ASSERT_EQ(points.size(), 3600u);
    const auto coloured = std::count_if(points.begin(), points.end(), [](const ChartPoint& p) { return !p.padded; });
    EXPECT_EQ(coloured, 100);
    EXPECT_EQ(points.front().y, 100) << "the newest second at the left";
    EXPECT_EQ(points.front().color, qel::ZONE_COLOR_RED) << "the current zone: above 20";
    EXPECT_EQ(points[99].color, qel::ZONE_COLOR_RED) << "also for values recorded in another zone";
    EXPECT_TRUE(std::all_of(points.begin() + 100, points.end(),
                            [](const ChartPoint& p) { return p.padded && p.y == 1 && p.color == kChartPaddedColor; }));
    // Five times along the bottom, 12 minutes apart, going back in time to the right.
    const QStringList labels = frame.Chart->bottomLabels();
    ASSERT_EQ(labels.size(), 5);
    const QTime newest = QTime::fromString(labels[0], QStringLiteral("hh:mm:ss"));
    // The label comes from the running clock, so its time cannot be foretold. The newest label is
    // taken as read, and the others are checked against it; addSecs wraps at midnight as the
    // labels do.
    ASSERT_TRUE(newest.isValid()) << labels[0].toStdString();
    for (int k = 1; k < 5; ++k)
        EXPECT_EQ(labels[k], newest.addSecs(-720 * k).toString(QStringLiteral("hh:mm:ss")));
    EXPECT_EQ(page->p1->Text(), QStringLiteral("60 мин..."));
    EXPECT_EQ(frame.pHeader->Text(), QStringLiteral("  Канал 1"));
}

TEST_F(GraphFixture, NoMoreThanThreeChartsAndClosingOneGivesAddBack)
{
    auto page = makePage();
    EXPECT_TRUE(page->pAdd->isEnabled());
    for (int row : {0, 1, 2})
        addChart(*page, row);
    ASSERT_EQ(page->frames().size(), 3u);
    EXPECT_FALSE(page->pAdd->isEnabled());
    page->AddChart(); // no dialog opens: a fourth would stay open and fail the test
    EXPECT_EQ(page->frames().size(), 3u);
    // Each chart gets an equal share of the height less one pixel, and the tops are spaced by that
    // same height.
    const int third = page->pGraph->height() / 3 - 1;
    EXPECT_EQ(page->frames()[2]->geometry(), QRect(0, 2 * third, page->pGraph->width(), third));

    // The guarded pointer turns null when the frame is destroyed. The press comes from the frame's
    // own button, so the frame must outlive the handler: it leaves the page's list at once and is
    // deleted later.
    QPointer<TfrGraph> middle = page->frames()[1];
    press(middle->btnClose);
    EXPECT_EQ(chartIds(*page), (std::vector<std::int32_t>{1, 3}));
    EXPECT_TRUE(page->pAdd->isEnabled());
    EXPECT_EQ(page->frames()[1]->height(), page->pGraph->height() / 2 - 1);
    // No event loop runs between the steps of a test, so the deferred deletion has to be delivered
    // by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(middle.isNull()) << "destroyed once the touch is over";
}

TEST_F(GraphFixture, SaveAndLoadKeepTheChartOrder)
{
    {
        auto page = makePage();
        for (int row : {3, 0})
            addChart(*page, row);
    }
    const platform::IniFile saved(form.files.settingsFile);
    // Rows 3 and 0 were added in that order, so the chart of channel 1 is the newer one and takes
    // ITEM0, while ITEM2 is written as an empty text.
    EXPECT_EQ(saved.readString("GRAPH", "ITEM0", "?"), "1") << "the newer chart";
    EXPECT_EQ(saved.readString("GRAPH", "ITEM1", "?"), "4");
    EXPECT_EQ(saved.readString("GRAPH", "ITEM2", "?"), "");
    {
        auto page = makePage();
        EXPECT_EQ(chartIds(*page), (std::vector<std::int32_t>{4, 1}));
        addChart(*page, 5);
    }
    auto page = makePage();
    // The chart added to the loaded page goes to the bottom: the file then has 6 in ITEM0, 1 in
    // ITEM1 and 4 in ITEM2, and the third page reads them from ITEM2 up.
    EXPECT_EQ(chartIds(*page), (std::vector<std::int32_t>{4, 1, 6}));
    EXPECT_FALSE(page->pAdd->isEnabled());
}

TEST_F(GraphFixture, UnknownIdsAreSkippedAndAMissingFileGivesOneMinuteAndNoCharts)
{
    {
        auto page = makePage();
        EXPECT_TRUE(page->frames().empty());
        EXPECT_EQ(page->span(), 1u);
        EXPECT_EQ(page->p1->Text(), QStringLiteral("1 мин..."));
    }
    // 99 is not in the model and -1 is the value that stands for a missing item, so one chart
    // remains. The skipped items take no place, and the span still reaches the chart that is left.
    writeGraph("INTERVAL=5\nITEM0=99\nITEM1=2\nITEM2=-1\n");
    auto page = makePage();
    EXPECT_EQ(chartIds(*page), (std::vector<std::int32_t>{2}));
    EXPECT_EQ(page->frames()[0]->span(), 5u);
}

TEST_F(GraphFixture, ZeroLimitsScaleTheAxisAndOthersFixIt)
{
    writeGraph("ITEM0=7\nITEM1=2\n");
    history(2, 30);
    history(7, 30);
    auto page = makePage();
    page->Timer1Timer();
    const ChartLineView& automatic = *page->frames()[0]->Chart;
    // ITEM1 is the upper chart, so channel 2 comes first although it stands second in the
    // settings.
    ASSERT_EQ(page->frames()[0]->object()->Id, 2);
    EXPECT_TRUE(automatic.automaticAxis());
    // The automatic axis may leave some room around the values 1 to 30, so the test sets bounds
    // instead of exact limits: the range must hold the values, yet stay below twice the largest.
    EXPECT_LE(automatic.axisRange().min, 1);
    EXPECT_GE(automatic.axisRange().max, 30);
    EXPECT_LT(automatic.axisRange().max, 60);
    const ChartLineView& fixed = *page->frames()[1]->Chart;
    EXPECT_FALSE(fixed.automaticAxis());
    EXPECT_EQ(fixed.axisRange(), (AxisRange{-10, 10})) << "whatever the values";
}

// Channel 7's axis is fixed to -10..10; its values 11 to 30, the newest 20 s at the left of the
// minute, run along the axis' top edge.
TEST_F(GraphFixture, ValuesAboveAFixedAxisAreDrawnAlongItsEdge)
{
    writeGraph("ITEM0=7\n");
    history(7, 30);
    auto page = makePage();
    page->Timer1Timer();
    // Until the pending layout events are handled the plot area does not have its final place, and
    // the pixel rows below are counted from it.
    QCoreApplication::processEvents(); // the chart lays its axes out
    const ChartLineView& chart = *page->frames()[0]->Chart;
    ASSERT_EQ(chart.axisRange(), (AxisRange{-10, 10}));
    const QImage shot = center.grab().toImage();
    const QRect plot = chart.chart()->plotArea().toRect().translated(chart.mapTo(&center, QPoint()));
    // A range of colours rather than one exact colour, so that pixels blended at the line's edge
    // do not decide the result.
    const auto green = [](QColor c) { return c.green() == 255 && c.red() < 100; }; // the line, in its zone's green
    const int above = plot.width() * 18 / 59;                                      // points 0 to 18 hold 30 down to 12
    int edge = 0;
    for (int x = plot.left() + 2; x < plot.left() + above; ++x)
        for (int y = plot.top() - 1; y <= plot.top() + 2; ++y)
            edge += green(shot.pixelColor(x, y));
    EXPECT_GT(edge, above * 3 / 4) << "the line along the top edge";
}

TEST_F(GraphFixture, AHiddenPageDoesNoChartWork)
{
    writeGraph("ITEM0=1\nITEM1=2\n");
    history(1, 10);
    auto page = makePage();
    // Making the page may already have rebuilt the charts, so the test compares with this count
    // and not with zero.
    const int before = page->frames()[0]->rebuilds();
    page->Timer1Timer();
    EXPECT_EQ(page->frames()[0]->rebuilds(), before + 1);
    page->hide();
    for (int tick = 0; tick < 3; ++tick)
        page->Timer1Timer();
    for (const TfrGraph* f : page->frames())
        EXPECT_EQ(f->rebuilds(), before + 1) << f->object()->Id;
    page->show();
    // Showing the page again is followed by one tick, and the count is one higher: the three ticks
    // missed while hidden are not made up for.
    page->Timer1Timer();
    EXPECT_EQ(page->frames()[0]->rebuilds(), before + 2);
}

TEST_F(GraphFixture, WithoutAnEngineTheChartStaysEmpty)
{
    form.SetStorage(nullptr);
    writeGraph("ITEM0=1\n");
    auto page = makePage();
    page->Timer1Timer();
    // Zero rebuilds, not a rebuild with no points: without an engine there is no history to read,
    // and the update ends before the line is touched.
    EXPECT_EQ(page->frames()[0]->rebuilds(), 0);
    EXPECT_TRUE(page->frames()[0]->points().empty());
}

TEST_F(GraphFixture, TheSpanChoiceRedrawsEveryChartAndCancelChangesNothing)
{
    writeGraph("ITEM0=1\nITEM1=2\n");
    history(1, 3);
    history(2, 3);
    auto page = makePage();
    test::withAnswers({test::answerOf<TfrmList>([](TfrmList& list) {
                          EXPECT_EQ(list.pCaption->Text(), QStringLiteral("  Выбор временного интервала"));
                          EXPECT_EQ(list.size(), QSize(400, 400));
                          EXPECT_EQ(list.gList->rowCount(), 5);
                          // The third of five choices, 15 minutes. No tick follows the dialog, so
                          // the 15 * 60 = 900 points show that the new span is drawn at once;
                          // three of them are measured and the rest padding.
                          list.gList->setSelectedRow(2);
                          press(list.panOK);
                      })},
                      [&] { page->p1MouseUp(); });
    EXPECT_EQ(page->span(), 15u);
    EXPECT_EQ(page->p1->Text(), QStringLiteral("15 мин..."));
    for (const TfrGraph* f : page->frames())
        EXPECT_EQ(f->points().size(), 900u);

    const auto closeList = test::answerOf<TfrmList>([](TfrmList& list) { press(list.btnClose); });
    test::withAnswers({closeList}, [&] { page->p1MouseUp(); });
    EXPECT_EQ(page->span(), 15u);
    // Two charts are shown, so there is room for a third and the list does open; closing it must
    // leave the page with two.
    test::withAnswers({closeList}, [&] { page->AddChart(); });
    EXPECT_EQ(page->frames().size(), 2u);
}

TEST_F(GraphFixture, TouchingTheHeaderChartsAnotherParameterOverTheSameSpan)
{
    writeGraph("INTERVAL=5\nITEM0=1\n");
    // Only the newly chosen channel has a history, so the points can come from nowhere but channel
    // 3.
    history(3, 20);
    auto page = makePage();
    TfrGraph& frame = *page->frames()[0];
    test::withAnswers({test::answerOf<TfrmList>([](TfrmList& list) {
                          EXPECT_EQ(list.pCaption->Text(), QStringLiteral("  Выбор параметра для отображения"));
                          EXPECT_EQ(list.gList->rowCount(), 7) << "the selectable channels";
                          EXPECT_EQ(list.size(), QSize(1024 - 8, 589)) << "over the page area of the main form";
                          list.gList->setSelectedRow(2);
                          press(list.panOK);
                      })},
                      [&] { press(frame.pHeader); });
    EXPECT_EQ(frame.object()->Id, 3);
    EXPECT_EQ(frame.pHeader->Text(), QStringLiteral("  Канал 3"));
    page->Timer1Timer();
    EXPECT_EQ(frame.points().size(), 300u);
    EXPECT_EQ(frame.points().front().y, 20);

    // A received value does not change the panel by itself: the refresh event sent to the page
    // carries it to the charts' value panels. It is sent and not posted, so the text can be read
    // on the next line.
    test::receiveFloat(*form.qelManager(), 3, 4.5f);
    QEvent refresh(kRefreshEvent);
    QCoreApplication::sendEvent(page.get(), &refresh);
    EXPECT_EQ(frame.pValue->Text(), QStringLiteral("4.50 бар"));
}

// The seconds before the first value and while the link was down hold no value: grey at a value
// the history knows, never a 0 that nobody measured, and the smoothed curve stays within what was
// recorded.
TEST_F(GraphFixture, SecondsWithoutAValidValueAreGreyAtAKnownValueAndNeverZero)
{
    writeGraph("INTERVAL=1\nITEM0=2\n");
    qel::TQelManager& model = *form.qelManager();
    qel::TQelParam& param = *model.GetObj(2u);
    // Pushes n seconds. With -1 nothing is received, so the history takes the parameter as it
    // stands, which is without a value before the first reception and after Invalidate.
    const auto seconds = [&](int n, int firstValue) {
        for (int s = 0; s < n; ++s) {
            if (firstValue >= 0)
                test::receiveFloat(model, 2, static_cast<float>(firstValue + s));
            engine->engine().PushHistories();
        }
    };
    seconds(5, -1); // before the first value
    seconds(10, 50);
    param.Invalidate(); // the link lost
    seconds(5, -1);
    seconds(10, 70);
    param.Invalidate(); // and lost again now
    seconds(3, -1);
    auto page = makePage();
    page->Timer1Timer();
    const auto& points = page->frames().at(0)->points();
    ASSERT_EQ(points.size(), 60u);

    struct Stretch {
        std::size_t from, to; // points, newest first
        bool padded;
        double firstY, step;
    };
    // 33 seconds were pushed: 5 without a value, 10 from 50, 5 lost, 10 from 70 and 3 lost. Read
    // from the newest, they end at points 3, 13, 18, 28 and 33. The last stretch joins the first 5
    // seconds with the 27 before the history began, as both are drawn at 50.
    const Stretch stretches[] = {
        {0, 3, true, 79, 0},     // down now: at the newest value known
        {3, 13, false, 79, -1},  // 79 back to 70
        {13, 18, true, 70, 0},   // the loss: at the value after it
        {18, 28, false, 59, -1}, // 59 back to 50
        {28, 60, true, 50, 0},   // before the first value and before the history: the oldest
    };
    for (const Stretch& s : stretches)
        for (std::size_t i = s.from; i < s.to; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(points[i].padded, s.padded);
            EXPECT_EQ(points[i].y, s.firstY + s.step * static_cast<double>(i - s.from));
            EXPECT_EQ(points[i].color, s.padded ? kChartPaddedColor : kChartNoZoneColor);
        }
    for (const CurvePoint& c : smoothCurve(points, kChartSmoothingFactor)) {
        ASSERT_GE(c.y, 50) << "at " << c.x;
        ASSERT_LE(c.y, 79) << "at " << c.x;
    }
}

TEST_F(GraphFixture, PaintedLinesAreInTheZoneColourWhereTheHistoryIsAndGreyBeyond)
{
    writeGraph("INTERVAL=5\nITEM0=1\nITEM1=2\nITEM2=7\n");
    qel::TQelManager& model = *form.qelManager();
    for (int s = 0; s < 200; ++s)
        for (std::uint32_t id : {1u, 2u, 7u}) {
            // Each value stays within 2 of its channel number. Channel 1 is thus at most 3, below
            // its first limit of 10, and channel 7 runs from 5 to 9, inside its fixed axis, so its
            // line is not held at the edge.
            test::receiveFloat(model, id, static_cast<float>(id + 2 * std::sin(s * 0.1 + id)));
            engine->engine().PushHistory(model.GetObj(id), static_cast<std::int32_t>(model.GetObj(id)->Value));
        }
    auto page = makePage();
    page->Timer1Timer();
    QCoreApplication::processEvents(); // the charts lay their axes out
    const QImage shot = center.grab().toImage();
    shot.save(QStringLiteral(QEL_SCREENSHOT_DIR "/chart_page.png"));

    // In each chart's plot: the 200 seconds of history take the left 200/300 of it.
    for (const TfrGraph* f : page->frames()) {
        SCOPED_TRACE(f->object()->Id);
        const QRect plot = f->Chart->chart()->plotArea().toRect().translated(f->Chart->mapTo(&center, QPoint()));
        // Channels 2 and 7 have no zones, yet their lines are expected in this same green.
        const std::uint32_t zone = qel::ZONE_COLOR_GREEN; // every value below channel 1's first limit
        const auto count = [&](int fromX, int toX, std::uint32_t tcolor) {
            const QColor want = colorFromTColor(tcolor);
            int n = 0;
            for (int x = fromX; x < toX; ++x)
                for (int y = plot.top(); y <= plot.bottom(); ++y)
                    n += shot.pixelColor(x, y) == want;
            return n;
        };
        // Five minutes are 300 points with 299 gaps between them, and the 200th second is point
        // 199. A few pixels each side of the join are left out below, because the width of the
        // line carries one colour a little way over.
        const int split = plot.left() + plot.width() * 199 / 299;
        // The history covers about two thirds of the plot and the padding one third. The limits of
        // a half and a quarter leave room for columns hidden by something else, while the other
        // colour must not appear at all.
        EXPECT_GT(count(plot.left(), split - 2, zone), plot.width() / 2) << "the history in its colour";
        EXPECT_EQ(count(split + 3, plot.right(), zone), 0);
        EXPECT_GT(count(split + 3, plot.right(), kChartPaddedColor), plot.width() / 4) << "grey padding";
        EXPECT_EQ(count(plot.left(), split - 2, kChartPaddedColor), 0);
    }
}

} // namespace
} // namespace monitor
