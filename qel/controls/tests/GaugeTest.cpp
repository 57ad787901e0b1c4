/*
 * Tests the gauge widget through its public properties and the pixels of RenderImage. The fixture
 * sets the main page's scale on a 400 x 400 control and turns the timer by hand, so no event loop
 * or real time is involved. One group of tests sets the target directly and probes needle, trail
 * and readout; another binds the gauge to a model object, whose new values arrive when
 * UpdateControlData is called. The rest covers the dial picture, copied and empty pictures and
 * extreme property values.
 */
#include "qel/controls/GaugeArtwork.h"
#include "qel/controls/Qelgauge.h"

#include "qel/controls/tests/ControlFixture.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <climits>
#include <cmath>
#include <limits>

using namespace qel;
using namespace qel::test;

namespace {

// A white needle of 10 x 100 pointing up from its pivot at 5, 95.
QImage needlePicture()
{
    // A new QImage has undefined pixels, so the fill is what makes the needle opaque from edge to
    // edge.
    QImage needle(10, 100, QImage::Format_ARGB32);
    needle.fill(Qt::white);
    return needle;
}

class GaugeTest : public testing::Test {
protected:
    // Half a degree a unit, with 90 pointing straight up. The pivot lies in the middle of the
    // control and the needle reaches 95 pixels from it. No dial is set, so pixels that nothing
    // covers stay transparent.
    GaugeTest()
    {
        gauge.resize(400, 400);
        gauge.SetMinValue(-190);
        gauge.SetMaxValue(370);
        gauge.SetMinAngle(-140);
        gauge.SetMaxAngle(140);
        gauge.SetGaugeCX(200);
        gauge.SetGaugeCY(200);
        gauge.SetNeedleCX(5);
        gauge.SetNeedleCY(95);
        gauge.SetArcColor(0x0080FF);
        gauge.SetNeedlePng(needlePicture());
    }

    // Runs the timer until it stops itself, at most limit ticks.
    int runTimer(int limit = 200)
    {
        // Calls the tick directly, so a fade of 26 ticks takes no waiting. The limit ends the loop
        // if the timer never stops; the returned count then equals it.
        int ticks = 0;
        while (gauge.TimerActive() && ticks < limit) {
            gauge.TimerEvent();
            ++ticks;
        }
        return ticks;
    }

    TQelGauge gauge;
};

// Leaves some play for smoothing, yet rejects the trail's orange and half covered edge pixels.
bool white(QRgb p) { return qRed(p) > 240 && qGreen(p) > 240 && qBlue(p) > 240 && qAlpha(p) > 240; }

} // namespace

// The main page's dial: its face reaches 261 pixels below the pivot, past the picture's 483;
// it is closed along the bottom with its rim instead of cut off there.
TEST(GaugeDial, AFaceTallerThanThePictureEndsInItsRim)
{
    // The face ends at 271 + 261 = 532, past the last row of 482, while at the top it starts at
    // 271 - 261 = 10, so row 0 stays clear.
    const QImage dial = MakeGaugeDial({542, 483}, {271, 271}, 247, GaugeScale{});
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8 &&
               std::abs(a.blue() - b.blue()) <= 8;
    };
    int rim = 0;
    // Looks at 242 columns of row 481; more than 230 must be rim and fully opaque, which leaves a
    // few for the curved ends.
    for (int x = 150; x < 392; ++x)
        rim += near(dial.pixelColor(x, 483 - 2), kDialRimColor) && dial.pixelColor(x, 483 - 2).alpha() == 255;
    EXPECT_GT(rim, 230) << "the rim runs along the bottom";
    // Six rows higher the face must show again, so the rim is a line and not a filled strip.
    EXPECT_FALSE(near(dial.pixelColor(271, 483 - 8), kDialRimColor)) << "the face above it";
    EXPECT_EQ(dial.pixelColor(271, 0).alpha(), 0) << "the top of the circle lies inside";
}

TEST_F(GaugeTest, TheNeedleTurnsClockwiseAboutThePivot)
{
    struct Case {
        double value;
        QPoint on, off; // a pixel on the needle and one where it pointed before
    };
    // By (value + 190) * 0.5 - 140, 270 gives 90 degrees. The probes lie 60 or 70 pixels from the
    // pivot, well within the needle's 95.
    const Case cases[] = {
        {90, {200, 130}, {260, 200}},  // 0 degrees: up
        {270, {260, 200}, {200, 130}}, // 90 degrees: right
        {-90, {140, 200}, {200, 130}}, // -90 degrees: left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        gauge.SetTargetPos(c.value);
        // Fades the trail, so that the needle is probed without arcs around it.
        runTimer();
        const QImage img = gauge.RenderImage();
        EXPECT_TRUE(white(img.pixel(c.on))) << std::hex << img.pixel(c.on);
        EXPECT_FALSE(white(img.pixel(c.off)));
    }
    // No ticks are needed here: without the filter the needle jumps to its angle at once, and
    // ticks just fade the trail.
    gauge.SetTargetPos(10); // -40 degrees: up and left
    const QImage img = gauge.RenderImage();
    const double a = -40 * M_PI / 180;
    // Sine for x and minus cosine for y, since 0 degrees is up and y grows downwards: -40 degrees
    // at 70 pixels is the pixel 155, 146.
    EXPECT_TRUE(white(img.pixel(int(200 + 70 * std::sin(a)), int(200 - 70 * std::cos(a)))));
}

TEST_F(GaugeTest, TheTrailIsDrawnInTheArcColourAlongTheTravel)
{
    gauge.SetTargetPos(90); // 0 degrees
    // Empties the trail, so that the next move's arc is the one on the picture.
    runTimer();
    gauge.SetTargetPos(270); // 90 degrees: an arc from the top to the right
    const QImage img = gauge.RenderImage();
    // The trail's circle has its left edge at 24, its top at 23 and a radius of 176, so its centre
    // is 200, 199, one pixel above the needle's pivot.
    const QPointF centre(24 + 176, 23 + 176);
    const auto onCircle = [&](double needleDegrees) {
        const double a = needleDegrees * M_PI / 180;
        return img.pixel(QPointF(centre.x() + 176 * std::sin(a), centre.y() - 176 * std::cos(a)).toPoint());
    };
    // The arc colour 0x0080FF has red in its low byte: red 0xFF, green 0x80, blue 0.
    const QRgb orange = qRgb(0xFF, 0x80, 0x00);
    EXPECT_LT(distance(onCircle(45), orange), 30);
    EXPECT_GT(qAlpha(onCircle(45)), 200);
    // Both probes lie on the circle but outside the travel from 0 to 90 degrees; paint there would
    // mean a wrong start or direction.
    EXPECT_EQ(qAlpha(onCircle(-45)), 0);
    EXPECT_EQ(qAlpha(onCircle(135)), 0);
}

TEST_F(GaugeTest, TheReadoutShowsTheLimitedTargetInGreenInsideItsFrame)
{
    gauge.SetTargetPos(500);
    EXPECT_EQ(gauge.TargetPos(), 370);
    const gdiplus::RectF box = gauge.ReadoutRect();
    EXPECT_EQ(box.x, 110);
    EXPECT_EQ(box.y, 400 - 50 - 32);
    const QImage img = gauge.RenderImage();
    // The white needle and the orange trail both fail the limit on red, so the box holds just the
    // number.
    const QRect green = boxOf(img, [](QRgb p) { return qGreen(p) > 200 && qRed(p) < 60 && qAlpha(p) > 200; });
    ASSERT_FALSE(green.isNull());
    EXPECT_GT(green.left(), int(box.x) + 40);         // aligned right
    EXPECT_LE(green.right(), int(box.x + box.width)); // and not clipped
    EXPECT_GE(green.top(), int(box.y));
    EXPECT_LE(green.bottom(), int(box.y + box.height));
    // The middle of the box's top edge lies on the frame.
    EXPECT_LT(distance(img.pixel(int(box.x + box.width / 2), int(box.y)), qRgb(0x40, 0x40, 0x40)), 20);
}

TEST_F(GaugeTest, TheTimerRunsWhileTheTrailFadesAndStopsItself)
{
    EXPECT_FALSE(gauge.TimerActive());
    EXPECT_EQ(gauge.TimerPeriod(), 50);
    gauge.SetTargetPos(100);
    EXPECT_TRUE(gauge.TimerActive());
    // 24 ticks fade the arc, the 25th drops it and the 26th finds nothing left and stops the
    // timer.
    EXPECT_EQ(runTimer(), 26);
    EXPECT_FALSE(gauge.TimerActive());
    EXPECT_TRUE(gauge.Motion().Trail().empty());

    gauge.SetInterval(0); // equal to the stored value: the period stays
    EXPECT_EQ(gauge.TimerPeriod(), 50);
    gauge.SetInterval(100);
    EXPECT_EQ(gauge.TimerPeriod(), 100);
    gauge.SetInterval(-5); // a period of nothing: no animation, but no busy timer either
    gauge.SetTargetPos(200);
    EXPECT_FALSE(gauge.TimerActive());
    // The target still takes effect: without the filter the needle moves when the target is set,
    // so it stands at 55 degrees though no tick comes.
    EXPECT_DOUBLE_EQ(gauge.Motion().Angle(), (200 + 190) * 0.5 - 140);
}

TEST_F(GaugeTest, TheBoundObjectDrivesTheTarget)
{
    ModelFile model;
    gauge.SetManager(&model.manager);
    gauge.SetQelObjId(3);
    // Gives the refresh something to undo; at 0 already, the check below would prove nothing.
    gauge.SetTargetPos(55);
    gauge.UpdateControlData(); // not valid yet: to 0
    EXPECT_EQ(gauge.TargetPos(), 0);

    model.load().Multiplier = 10; // not applied by the gauge
    model.load().SetRaw(gdiplus::Argb(bitsFromFloat(123.5f)));
    gauge.UpdateControlData();
    // 1235 here would mean that the multiplier was applied. A float holds 123.5 exactly, so the
    // comparison can be exact.
    EXPECT_EQ(gauge.TargetPos(), 123.5);

    model.load().Invalidate();
    gauge.UpdateControlData();
    EXPECT_EQ(gauge.TargetPos(), 0);
}

// A needle at rest at 0 must not read as a measured 0: the readout says there is no value, in
// the grey of a value without a zone, until a valid one arrives.
TEST_F(GaugeTest, TheReadoutShowsNoValueInGreyWhileTheObjectIsNotValid)
{
    ModelFile model;
    gauge.SetManager(&model.manager);
    gauge.SetQelObjId(3);
    const gdiplus::RectF box = gauge.ReadoutRect();
    // Three pixels in from each side, to keep the frame out of the colour search.
    const QRect inside(int(box.x) + 3, int(box.y) + 3, int(box.width) - 6, int(box.height) - 6);
    // Renders anew on each call, so it sees the state after the step.
    const auto readoutPixels = [&](auto match) {
        const QImage img = gauge.RenderImage().copy(inside);
        return boxOf(img, match);
    };
    const auto green = [](QRgb p) { return qGreen(p) > 200 && qRed(p) < 60 && qAlpha(p) > 200; };
    const auto grey = [](QRgb p) { return distance(p, qRgb(0x80, 0x80, 0x80)) < 30 && qAlpha(p) > 200; };
    struct Step {
        const char* name;
        std::function<void()> act;
        bool valid;
        const char* readout;
    };
    // The steps build on one gauge and model. The third must clear the 42 and not keep it; the
    // fourth rests the needle where the third did, so readout and colour are what tell a measured
    // 0 from no value.
    const Step steps[] = {
        {"before the first value", [] {}, false, "--"},
        {"a value", [&] { model.load().SetRaw(bitsFromFloat(42.0f)); }, true, "42"},
        {"the link lost", [&] { model.load().Invalidate(); }, false, "--"},
        {"a value of 0", [&] { model.load().SetRaw(bitsFromFloat(0.0f)); }, true, "0"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.act();
        gauge.UpdateControlData();
        if (!s.valid) {
            EXPECT_EQ(gauge.TargetPos(), 0) << "the needle rests at 0";
        }
        EXPECT_EQ(gauge.ReadoutText(), s.readout);
        EXPECT_EQ(readoutPixels(green).isNull(), !s.valid) << "a green number only for a valid value";
        EXPECT_EQ(readoutPixels(grey).isNull(), s.valid) << "grey only without one";
    }
}

TEST_F(GaugeTest, AnInvalidObjectMovesTheTargetToZeroLimitedToTheRange)
{
    ModelFile model;
    // 0 now lies below the range, so resting at 0 means resting at 20. The bindings below refresh
    // by themselves, without a call of UpdateControlData.
    gauge.SetMinValue(20);
    gauge.SetTargetPos(100);
    gauge.SetManager(&model.manager);
    gauge.SetQelObjId(3);
    EXPECT_EQ(gauge.TargetPos(), 20);
}

TEST_F(GaugeTest, NonFiniteValuesFromTheWireCountAsZero)
{
    ModelFile model;
    gauge.SetManager(&model.manager);
    gauge.SetQelObjId(3);
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(bad);
        // A good value first, so that the 0 below comes from the bad one and is not left over.
        model.load().SetRaw(bitsFromFloat(42.0f));
        gauge.UpdateControlData();
        ASSERT_EQ(gauge.TargetPos(), 42);
        model.load().SetRaw(bitsFromFloat(bad));
        gauge.UpdateControlData();
        EXPECT_EQ(gauge.TargetPos(), 0);
        // In C++ the conversion of NaN or infinity to int is undefined, so the target must be a
        // finite number before a tick filters it.
        gauge.SetFilterEnabled(true);
        gauge.SetMaxSpeed(100);
        gauge.SetMaxAccel(100);
        runTimer(); // the filter truncates the target: must be a number
        gauge.SetFilterEnabled(false);
    }
}

// Without a manager nothing is known; an object the model lacks is no value, not the last one.
TEST_F(GaugeTest, AMissingManagerLeavesTheNeedleAndAMissingObjectRestsIt)
{
    ModelFile model;
    gauge.SetTargetPos(77);
    gauge.SetQelObjId(3);
    gauge.UpdateControlData(); // no manager
    // Without a manager the refresh leaves the target alone; with one, the unknown id 999 below is
    // treated like an object that is not valid.
    EXPECT_EQ(gauge.TargetPos(), 77);
    gauge.SetQelObjId(999);
    gauge.SetManager(&model.manager);
    gauge.UpdateControlData();
    EXPECT_EQ(gauge.TargetPos(), 0);
    EXPECT_EQ(gauge.ReadoutText(), "--");
}

TEST_F(GaugeTest, PicturesAreCopiedAndEmptyOnesDrawNothing)
{
    QImage bk(400, 400, QImage::Format_ARGB32);
    bk.fill(QColor(0, 0, 255));
    gauge.SetBkPng(bk);
    // QImage shares its pixels until one side writes, so a gauge that kept a view of the buffer
    // instead of an image of its own would turn red here.
    bk.fill(QColor(255, 0, 0)); // the gauge holds its own copy
    EXPECT_EQ(gauge.RenderImage().pixel(5, 5), qRgb(0, 0, 255));
    gauge.SetBkPng(QImage());
    gauge.SetNeedlePng(QImage());
    // The corner is clear again: an empty picture removes the old one.
    EXPECT_EQ(qAlpha(gauge.RenderImage().pixel(5, 5)), 0);
    EXPECT_TRUE(gauge.BkPng().isNull());
}

TEST_F(GaugeTest, OutOfRangePropertiesNeverCrash)
{
    struct Case {
        const char* name;
        std::function<void(TQelGauge&)> set;
    };
    // One gauge runs through the whole table without a reset, so settings pile up: from "no size"
    // on it has no area, and the huge pivot stays in force for the ranges and the filter.
    const Case cases[] = {
        {"tiny control", [](TQelGauge& g) { g.resize(10, 10); }},
        {"no size", [](TQelGauge& g) { g.resize(0, 0); }},
        {"huge pivot",
         [](TQelGauge& g) {
             g.SetGaugeCX(INT_MAX);
             g.SetNeedleCY(INT_MIN);
         }},
        {"reversed range",
         [](TQelGauge& g) {
             g.SetMinValue(100);
             g.SetMaxValue(-100);
         }},
        {"extreme range",
         [](TQelGauge& g) {
             g.SetMinValue(INT_MIN);
             g.SetMaxValue(INT_MAX);
             g.SetMaxAngle(INT_MAX);
         }},
        {"filter extremes",
         [](TQelGauge& g) {
             g.SetFilterEnabled(true);
             g.SetFilterPow(-1);
             g.SetMaxSpeed(INT_MIN);
             g.SetMaxAccel(INT_MIN);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set(gauge);
        // Far beyond both ends, so limiting works upwards and downwards, also with the ends
        // reversed.
        gauge.SetTargetPos(1e12);
        gauge.SetTargetPos(-1e12);
        // More ticks than an arc needs to fade, so trimming, dropping and the filter run too.
        for (int i = 0; i < 30; ++i) {
            gauge.TimerEvent();
        }
        (void)gauge.RenderImage();
        // Goes through the widget's own painting as well as the off-screen picture. There is no
        // expectation: the test passes by getting to the end.
        gauge.grab();
    }
}
