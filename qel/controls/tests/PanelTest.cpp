/*
 * Drives a real TQelPanel through its setters, synthetic mouse events and a model, then judges the
 * result by the pixels of RenderImage and by Text. Most tests share a fixture with a 120 by 40
 * panel running from opaque red to blue; those about text turn the fill off with alpha 0, so that
 * the remaining ink is the text. Model tests bind manager, object id and property, set raw values
 * and call UpdateControlData before looking. The last test counts paint events on a shown window
 * to tell immediate, postponed and needless repaints apart.
 */
#include "qel/controls/Qelpanel.h"

#include "qel/controls/tests/ControlFixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QTest>

#include <climits>
#include <cmath>

using namespace qel;
using namespace qel::test;

namespace {

// TColor keeps red in the low byte and blue in the high one, the reverse of qRgb: 0x0000FF is
// compared with qRgb(255, 0, 0) below.
constexpr TColor kRed = 0x0000FF;
constexpr TColor kBlue = 0xFF0000;
constexpr TColor kGreen = 0x00FF00;

class PanelTest : public testing::Test {
protected:
    PanelTest()
    {
        panel.resize(120, 40);
        // Replaces the pause of a press with an empty function, so that no test spends real time
        // in it.
        panel.SetPressPause([](std::chrono::milliseconds) {});
        panel.SetColorStart(kRed);
        panel.SetColorEnd(kBlue);
        panel.SetAlpha(255);
    }

    // sendEvent delivers before it returns, so a test may check the panel right after a touch
    // without running the event loop.
    void touch(QEvent::Type type)
    {
        const QPointF at(10, 10);
        if (type == QEvent::Enter) {
            QEnterEvent e(at, at, at);
            QCoreApplication::sendEvent(&panel, &e);
        } else if (type == QEvent::Leave) {
            QEvent e(QEvent::Leave);
            QCoreApplication::sendEvent(&panel, &e);
        } else {
            // The fifth argument is the button that caused the event, the sixth those still held:
            // a release therefore carries NoButton there.
            QMouseEvent e(type, at, at, at, Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&panel, &e);
        }
    }

    // Samples 4 pixels in from the edge at half height; right() is its mirror, 119 - 4 = 115. Each
    // call renders anew, so it sees the state of that moment.
    QRgb left() const { return panel.RenderImage().pixel(4, 20); }
    QRgb right() const { return panel.RenderImage().pixel(115, 20); }

    TQelPanel panel;
};

// Pixels in the panel's text colour alone: the fill is invisible.
QRect textBox(const TQelPanel& p) { return boxOf(p.RenderImage(), visible); }

} // namespace

TEST_F(PanelTest, TheGradientRunsFromStartToEndAndIsReversedOnlyWhilePressed)
{
    // The match is approximate because the gradient has moved on at the sampling point: 4 of 120
    // pixels is about 8 of 255 levels.
    EXPECT_LT(distance(left(), qRgb(255, 0, 0)), 20);
    EXPECT_LT(distance(right(), qRgb(0, 0, 255)), 20);

    panel.SetMouseEvent(true);
    touch(QEvent::Enter);
    touch(QEvent::MouseButtonPress);
    EXPECT_TRUE(panel.Pressed());
    EXPECT_LT(distance(left(), qRgb(0, 0, 255)), 20);
    touch(QEvent::MouseButtonRelease);
    EXPECT_LT(distance(left(), qRgb(255, 0, 0)), 20);

    // No new Enter is needed, since the pointer has not left the panel since the first one.
    touch(QEvent::MouseButtonPress);
    touch(QEvent::Leave); // the finger slides off: the look is released
    EXPECT_FALSE(panel.Pressed());
    EXPECT_LT(distance(left(), qRgb(255, 0, 0)), 20);
}

TEST_F(PanelTest, APanelThatIsNoButtonNeverShowsTheReversedGradient)
{
    // SetMouseEvent is not called here. The panel still records the press, but its look must not
    // follow, so Pressed() alone does not decide the gradient.
    touch(QEvent::Enter);
    touch(QEvent::MouseButtonPress);
    EXPECT_TRUE(panel.Pressed());
    EXPECT_LT(distance(left(), qRgb(255, 0, 0)), 20);
}

TEST_F(PanelTest, ADisabledPanelIsGreyToBlackWithoutOutlineAndWithSilverText)
{
    panel.SetPenWidth(4);
    panel.SetPenColor(kGreen);
    panel.SetFont({"DejaVu Sans", 14, 0xFFFFFF, true});
    panel.SetText("ВЫХОД");
    panel.SetTextAlign(taMidCenter);
    panel.setEnabled(false);
    const QImage img = panel.RenderImage();
    EXPECT_LT(distance(img.pixel(3, 20), qRgb(0x80, 0x80, 0x80)), 16);
    EXPECT_LT(distance(img.pixel(116, 20), qRgb(0, 0, 0)), 16);
    // Grey, black and silver have equal red and green, so a pixel whose green leads by more than
    // 40 can come from the outline alone.
    EXPECT_TRUE(boxOf(img, [](QRgb p) { return qGreen(p) > qRed(p) + 40; }).isNull()); // no outline
    const QRect silver = boxOf(img, [](QRgb p) { return distance(p, qRgb(0xC0, 0xC0, 0xC0)) < 6; });
    EXPECT_FALSE(silver.isNull());
    // The threshold lies between the two text colours: silver has red 0xC0, white 0xFF.
    EXPECT_TRUE(boxOf(img, [](QRgb p) { return qRed(p) > 0xD0; }).isNull()); // the white is gone

    // No colour is set again: disabling must leave the stored properties as they were.
    panel.setEnabled(true);
    const QImage enabled = panel.RenderImage();
    EXPECT_LT(distance(enabled.pixel(1, 20), qRgb(0, 255, 0)), 30); // the outline is back
}

TEST_F(PanelTest, AlphaZeroPaintsNothingButTheText)
{
    panel.SetAlpha(0);
    panel.SetPenWidth(3);
    // The outline has a width and a colour of its own, yet must vanish together with the fill.
    panel.SetPenColor(kGreen);
    EXPECT_TRUE(textBox(panel).isNull());
    panel.SetAlpha(0x100); // only the low byte counts
    EXPECT_TRUE(textBox(panel).isNull());
    panel.SetText("Глубина");
    panel.SetFont({"DejaVu Sans", 12, 0xFFFFFF, false});
    EXPECT_FALSE(textBox(panel).isNull());
}

TEST_F(PanelTest, RadiusZeroKeepsTheCornersAndRadiusTwentyRoundsThem)
{
    // The fixture sets no radius, so this runs with the initial one, 0: selecting all corners
    // rounds nothing by itself.
    panel.SetArcs(DrawArcs::all());
    EXPECT_EQ(qAlpha(panel.RenderImage().pixel(1, 1)), 255);
    panel.SetRadius(20);
    QImage img = panel.RenderImage();
    // Measured from a circle centre at (10, 10), this pixel is 9 * 1.41, about 12.7 away, beyond
    // an edge 10 away, and stays transparent.
    EXPECT_EQ(qAlpha(img.pixel(1, 1)), 0);
    EXPECT_EQ(qAlpha(img.pixel(117, 37)), 0);
    EXPECT_EQ(qAlpha(img.pixel(10, 10)), 255); // the corner circle's centre
    // The radius is kept; the corners left out of the set become square again.
    panel.SetArcs({DrawArc::TopRight});
    img = panel.RenderImage();
    EXPECT_EQ(qAlpha(img.pixel(1, 1)), 255);
    EXPECT_EQ(qAlpha(img.pixel(117, 1)), 0);
}

TEST_F(PanelTest, TextIsAlignedNineWays)
{
    // Divides into nine cells of 100 by 50, one for each alignment.
    panel.resize(300, 150);
    panel.SetAlpha(0);
    panel.SetFont({"DejaVu Sans", 10, 0xFFFFFF, false});
    panel.SetText("Жж");
    for (int a = taTopLeft; a <= taBotRight; ++a) {
        SCOPED_TRACE(a);
        panel.SetTextAlign(TTextAlign(a));
        const QRect ink = textBox(panel);
        // Has to come before the cell checks: the centre of a null rectangle would also divide to
        // cell 0, 0 and pass as top left.
        ASSERT_FALSE(ink.isNull());
        // Relies on the enumeration running row by row from 0. For a = 5 the column is 5 % 3 = 2
        // and the row 5 / 3 = 1, so the ink's centre must have x in 200..299 and y in 50..99.
        EXPECT_EQ(ink.center().x() / 100, a % 3);
        EXPECT_EQ(ink.center().y() / 50, a / 3);
    }
}

TEST_F(PanelTest, TextAngleNinetyRunsTopToBottomAboutTheCentre)
{
    panel.resize(60, 200);
    panel.SetAlpha(0);
    panel.SetFont({"DejaVu Sans", 14, 0xFFFFFF, false});
    panel.SetText("Давление");
    panel.SetTextAlign(taMidCenter);
    panel.SetTextAngle(90);
    const QRect ink = textBox(panel);
    ASSERT_FALSE(ink.isNull());
    // Unturned, this word is much wider than it is tall, so a height over twice the width shows
    // that the turn took place.
    EXPECT_GT(ink.height(), 2 * ink.width());
    EXPECT_NEAR(ink.center().x(), 30, 3);
    EXPECT_NEAR(ink.center().y(), 100, 3);
}

TEST_F(PanelTest, ValueTextsAreDrawnInTheZoneColourOrGrey)
{
    ModelFile model;
    panel.SetAlpha(0);
    panel.SetFont({"DejaVu Sans", 16, 0xFFFFFF, true});
    panel.SetManager(&model.manager);
    panel.SetQelObjId(3);
    panel.SetQelObjProp(foValue);
    // Returns the first opaque pixel in reading order. Half-transparent edge pixels are passed
    // over, and the 0 for no ink equals none of the expected colours, whose alpha is 255.
    const auto textColour = [&] {
        const QImage img = panel.RenderImage();
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x) {
                if (opaque(img.pixel(x, y))) {
                    return img.pixel(x, y);
                }
            }
        }
        return QRgb(0);
    };
    // No UpdateControlData has run yet: the setters above must already have fetched the text, here
    // that of an object without a value.
    EXPECT_EQ(panel.Text(), "--");
    EXPECT_EQ(textColour(), qRgb(0x80, 0x80, 0x80));

    model.load().SetRaw(bitsFromFloat(5.0f));
    panel.UpdateControlData();
    EXPECT_EQ(panel.Text(), "5.0");
    EXPECT_EQ(textColour(), qRgb(255, 0, 0));

    model.load().SetRaw(bitsFromFloat(50.0f));
    panel.UpdateControlData();
    EXPECT_EQ(textColour(), qRgb(255, 255, 0));

    // Changes the object on a bound panel; manager and property stay in force.
    panel.SetQelObjId(4); // only the default zone: green
    model.counter().SetRaw(12);
    panel.UpdateControlData();
    EXPECT_EQ(panel.Text(), "12");
    EXPECT_EQ(textColour(), qRgb(0x00, 0xFF, 0x80));

    model.counter().Zones.clear(); // valid, but no current zone
    model.counter().SetRaw(13);
    panel.UpdateControlData();
    EXPECT_EQ(panel.Text(), "13");
    EXPECT_EQ(textColour(), qRgb(0x80, 0x80, 0x80));

    panel.SetQelObjId(99); // no such object: no value, as the boxes of a model cut short show
    EXPECT_EQ(panel.Text(), "--");
    EXPECT_EQ(textColour(), qRgb(0x80, 0x80, 0x80));
}

TEST_F(PanelTest, WithoutAManagerTheTextStays)
{
    // A property and an id without a manager lead to no object, and this must not be treated like
    // an unknown id, which shows dashes.
    panel.SetText("Пуск");
    panel.SetQelObjProp(foName);
    panel.SetQelObjId(3);
    panel.UpdateControlData();
    EXPECT_EQ(panel.Text(), "Пуск");
}

TEST_F(PanelTest, OutOfRangePropertiesNeverCrash)
{
    panel.SetText("Текст");
    struct Case {
        const char* name;
        std::function<void(TQelPanel&)> set;
    };
    // The cases build on each other, because all act on the same panel. By the time the size drops
    // to 0 and then 1, the smallest pen and radius, the negative font size and the huge angle are
    // still set, so the order matters.
    const Case cases[] = {
        {"negative pen", [](TQelPanel& p) { p.SetPenWidth(-7); }},
        {"huge pen", [](TQelPanel& p) { p.SetPenWidth(INT_MAX); }},
        {"smallest pen", [](TQelPanel& p) { p.SetPenWidth(INT_MIN); }},
        {"negative radius", [](TQelPanel& p) { p.SetRadius(-20); }},
        {"huge radius", [](TQelPanel& p) { p.SetRadius(INT_MAX); }},
        {"smallest radius", [](TQelPanel& p) { p.SetRadius(INT_MIN); }},
        {"unknown alignment", [](TQelPanel& p) { p.SetTextAlign(TTextAlign(99)); }},
        {"negative alignment", [](TQelPanel& p) { p.SetTextAlign(TTextAlign(-1)); }},
        {"unknown gradient", [](TQelPanel& p) { p.SetGradientMode(LinearGradientMode(7)); }},
        {"font size 0",
         [](TQelPanel& p) {
             p.SetFont({"DejaVu Sans", 0, 0, false});
         }},
        {"negative font size",
         [](TQelPanel& p) {
             p.SetFont({"DejaVu Sans", -12, 0, false});
         }},
        {"angle not a number", [](TQelPanel& p) { p.SetTextAngle(std::nan("")); }},
        {"huge angle", [](TQelPanel& p) { p.SetTextAngle(1e300); }},
        {"no size", [](TQelPanel& p) { p.resize(0, 0); }},
        {"one pixel", [](TQelPanel& p) { p.resize(1, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set(panel);
        (void)panel.RenderImage();
        // Goes through the widget's paint event as well, which RenderImage alone does not show to
        // work.
        panel.grab();
    }
}

TEST_F(PanelTest, AnUnknownAlignmentPlacesTheTextTopLeft)
{
    panel.resize(300, 150);
    panel.SetAlpha(0);
    panel.SetFont({"DejaVu Sans", 10, 0xFFFFFF, false});
    panel.SetText("Жж");
    panel.SetTextAlign(TTextAlign(42));
    const QRect ink = textBox(panel);
    // Half of a 100 by 50 cell in each direction, a tighter bound than in the test of the nine
    // alignments.
    EXPECT_LT(ink.center().x(), 50);
    EXPECT_LT(ink.center().y(), 25);
}

TEST(PanelPageTest, ThePageShowsThroughAPanelWithoutFill)
{
    QWidget page;
    page.resize(200, 100);
    page.setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0, 0, 255));
    page.setPalette(palette);
    // The page is its parent and deletes it, so there is no delete here.
    auto* frame = new TQelPanel(&page);
    frame->setGeometry(20, 20, 160, 60);
    frame->SetPenWidth(2);
    frame->SetPenColor(kGreen);
    frame->SetAlpha(255);
    frame->SetRadius(30);
    frame->SetArcs(DrawArcs::all());
    frame->SetColorStart(kRed);
    frame->SetColorEnd(kRed);
    const QImage shot = page.grab().toImage();
    // The frame starts at (20, 20), so this is its own pixel (2, 2). Grabbing the page paints the
    // page first and the frame over it, and the blue must survive there.
    EXPECT_EQ(shot.pixel(22, 22), qRgb(0, 0, 255)); // outside the rounded corner: the page
    EXPECT_LT(distance(shot.pixel(100, 50), qRgb(255, 0, 0)), 10);
}

namespace {

// Counts the paint events that reach the widget and still lets the panel draw itself.
class CountingPanel : public TQelPanel {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* e) override
    {
        ++paints;
        TQelPanel::paintEvent(e);
    }
};

} // namespace

TEST(PanelRefreshTest, ShapeWritesRepaintAtOnceTextWritesLaterAndEqualWritesNever)
{
    ModelFile model;
    CountingPanel p;
    p.resize(80, 30);
    p.show();
    // A window not yet on screen gets no paint events. The events processed next use up the first
    // paints, so that the count taken afterwards is a steady base.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p));
    QCoreApplication::processEvents();
    int paints = p.paints;

    // These three equal what a new panel holds, so they must not paint.
    p.SetColorStart(0);
    p.SetRadius(0);
    p.SetTextAngle(0);
    EXPECT_EQ(p.paints, paints);
    p.SetColorStart(kRed);
    // No events are processed between the write and the check, so the paint has to happen inside
    // the setter.
    EXPECT_EQ(p.paints, ++paints);
    p.SetArcs({DrawArc::BotLeft});
    EXPECT_EQ(p.paints, ++paints);
    p.SetFont(p.Font()); // a font write always repaints
    EXPECT_EQ(p.paints, ++paints);

    // A new text merely asks for a repaint: the count stands still until the event loop runs.
    p.SetText("Стоп");
    EXPECT_EQ(p.paints, paints);
    QCoreApplication::processEvents();
    EXPECT_EQ(p.paints, ++paints);

    p.SetManager(&model.manager);
    p.SetQelObjProp(foValue);
    p.SetQelObjId(3);
    model.load().SetRaw(bitsFromFloat(2.0f));
    p.UpdateControlData();
    QCoreApplication::processEvents();
    // Takes a new base, as the paints caused by binding the model are not under test.
    paints = p.paints;
    for (int refresh = 0; refresh < 5; ++refresh) {
        model.load().SetRaw(bitsFromFloat(2.0f));
        p.UpdateControlData(); // the same value on every refresh costs nothing
        // Lets a postponed repaint happen within the loop; without this it would go uncounted and
        // the check below would prove nothing.
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(p.paints, paints);
}
