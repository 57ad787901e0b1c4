/*
 * Tests the needle's arithmetic without a widget, a real timer or a picture. A target is limited
 * to the value range and mapped to an angle, a move of the needle leaves an arc in the trail, and
 * ticks, called by hand, fade the trail and step the needle when the filter is on. TimerEnabled
 * tells whether more ticks are needed. The state builds up from call to call, so the tests and
 * their table cases start from new objects.
 */
#include "qel/controls/GaugeMotion.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

using qel::GaugeMotion;
using qel::stc_arc_pos;

namespace {

// The main page's load scale: 0.5 degrees per unit.
GaugeMotion loadScale()
{
    // (140 + 140) degrees over (370 + 190) units give the 0.5.
    GaugeMotion m;
    m.SetMinValue(-190);
    m.SetMaxValue(370);
    m.SetMinAngle(-140);
    m.SetMaxAngle(140);
    return m;
}

} // namespace

TEST(GaugeAngleTest, ValuesMapLinearlyOntoTheScaleAndAreLimitedToIt)
{
    struct Case {
        double value, wantTarget, wantAngle;
    };
    // For 10.5 the angle is (10.5 + 190) * 0.5 - 140 = -39.75. 500 is cut to 370 before the
    // mapping, so the stored target changes and not just the angle.
    const Case cases[] = {
        {0, 0, -45},         {370, 370, 140}, {-190, -190, -140},   {500, 370, 140},
        {-1000, -190, -140}, {90, 90, 0},     {10.5, 10.5, -39.75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        GaugeMotion m = loadScale();
        EXPECT_DOUBLE_EQ(m.AngleStep(), 0.5);
        m.SetTargetPos(1); // away from the initial 0, so that 0 is a change
        m.SetTargetPos(c.value);
        EXPECT_DOUBLE_EQ(m.TargetPos(), c.wantTarget);
        EXPECT_DOUBLE_EQ(m.Angle(), c.wantAngle);
    }
}

TEST(GaugeAngleTest, AnEmptyValueRangeKeepsTheNeedleAtTheMinimumAngle)
{
    GaugeMotion m;
    m.SetMinValue(10);
    m.SetMaxValue(10);
    m.SetMinAngle(-30);
    m.SetMaxAngle(30);
    // With both ends equal the step is 0 instead of a division by zero. Limiting then turns any
    // target, here 50, into 10.
    EXPECT_EQ(m.AngleStep(), 0);
    m.SetTargetPos(50);
    EXPECT_EQ(m.TargetPos(), 10);
    EXPECT_EQ(m.Angle(), -30);
}

TEST(GaugeAngleTest, ExtremeRangesDoNotOverflow)
{
    GaugeMotion m;
    m.SetMinValue(INT_MIN);
    m.SetMaxValue(INT_MAX);
    m.SetMinAngle(INT_MIN);
    m.SetMaxAngle(INT_MAX);
    // Both spans are 2^32 - 1, more than an int holds, so the differences must be taken in a wider
    // type.
    EXPECT_NEAR(m.AngleStep(), 1.0, 1e-12);
    m.SetTargetPos(1e300);
    EXPECT_EQ(m.TargetPos(), INT_MAX);
    EXPECT_NEAR(m.Angle(), INT_MAX, 1);
}

TEST(GaugeTargetTest, ValuesThatAreNoNumberCountAsZero)
{
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(bad);
        GaugeMotion m = loadScale();
        // Moves away from 0 first, so that the fall back to 0 is reported as a change.
        m.SetTargetPos(100);
        EXPECT_TRUE(m.SetTargetPos(bad));
        // Infinity is not limited to the end of the scale as 500 is: it gives 0, not 370. NaN
        // needs its own test, since ordered comparisons with it are false and a plain limit would
        // let it through.
        EXPECT_EQ(m.TargetPos(), 0);
        EXPECT_DOUBLE_EQ(m.Angle(), -45);
    }
}

TEST(GaugeTargetTest, AnEqualTargetAddsNoArcAndStartsNoTimer)
{
    GaugeMotion m = loadScale();
    EXPECT_FALSE(m.SetTargetPos(0));
    EXPECT_TRUE(m.Trail().empty());
    EXPECT_FALSE(m.TimerEnabled());
}

TEST(GaugeTargetTest, ARepeatedOutOfRangeValueIsLimitedAgainWithoutAnArc)
{
    GaugeMotion m = loadScale();
    m.SetTargetPos(500);
    ASSERT_EQ(m.Trail().size(), 1u);
    // 500 differs from the stored 370, so this is not an equal target; but the needle already
    // stands at 140 degrees, and without travel there is no arc.
    m.SetTargetPos(500);
    EXPECT_EQ(m.TargetPos(), 370);
    EXPECT_EQ(m.Trail().size(), 1u);
}

TEST(GaugeTrailTest, OneChangeAddsOneArcFromTheOldToTheNewAngle)
{
    GaugeMotion m = loadScale();
    m.SetTargetPos(90); // angle 0, where the needle already is: no arc
    EXPECT_TRUE(m.Trail().empty());
    m.SetTargetPos(170); // angle 40
    ASSERT_EQ(m.Trail().size(), 1u);
    // Arcs count from three o'clock and the needle from twelve, hence the 90 taken off the start.
    // The sweep is the travel, 40 - 0, and 240 the alpha of a new arc.
    EXPECT_EQ(m.Trail().back(), (stc_arc_pos{0 - 90, 40, 240}));
    m.SetTargetPos(10); // angle -40: the arc runs back
    ASSERT_EQ(m.Trail().size(), 2u);
    // From 40 to -40 the sweep is -80; the sign carries the direction.
    EXPECT_EQ(m.Trail().back(), (stc_arc_pos{40 - 90, -80, 240}));
    EXPECT_EQ(m.PreviousAngle(), 40);
    EXPECT_TRUE(m.TimerEnabled());
}

TEST(GaugeTrailTest, AnArcFadesFor24TicksIsDroppedOnThe25thAndTheTimerStopsOnThe26th)
{
    GaugeMotion m = loadScale();
    m.SetTargetPos(100);
    // On tick 24 the alpha is 240 - 240 = 0 and the arc is still listed. The next tick drops it,
    // and the one after finds an empty trail and stops the timer.
    for (int tick = 1; tick <= 24; ++tick) {
        EXPECT_TRUE(m.TimerEvent());
        ASSERT_EQ(m.Trail().size(), 1u);
        EXPECT_EQ(m.Trail().front().alpha, 240 - 10 * tick);
    }
    EXPECT_TRUE(m.TimerEvent());
    EXPECT_TRUE(m.Trail().empty());
    EXPECT_TRUE(m.TimerEnabled());
    EXPECT_FALSE(m.TimerEvent());
    EXPECT_FALSE(m.TimerEnabled());
    m.SetTargetPos(200); // a new target starts it again
    EXPECT_TRUE(m.TimerEnabled());
}

TEST(GaugeTrailTest, NoMoreThanFiftyArcsAfterATickTheNewestKept)
{
    GaugeMotion m = loadScale();
    for (int i = 1; i <= 60; ++i) {
        m.SetTargetPos(i);
    }
    // Setting targets does not trim the trail; the tick below does, so between ticks it can be
    // longer than the limit.
    ASSERT_EQ(m.Trail().size(), 60u);
    m.TimerEvent();
    ASSERT_EQ(m.Trail().size(), 50u);
    // The last arc must end where the needle stands, which shows that the ten dropped were the
    // oldest.
    EXPECT_DOUBLE_EQ(m.Trail().back().start + m.Trail().back().sweep + 90, m.Angle());
    EXPECT_EQ(m.Trail().front().alpha, 230);
}

TEST(GaugeTrailTest, ArcsOfOneTickAreDroppedOneATick)
{
    GaugeMotion m = loadScale();
    m.SetTargetPos(10);
    m.SetTargetPos(20);
    // Both arcs fade in step, but tick 25 removes just the first; the second goes on to 240 - 250
    // = -10.
    for (int tick = 0; tick < 25; ++tick) {
        m.TimerEvent();
    }
    ASSERT_EQ(m.Trail().size(), 1u);
    EXPECT_EQ(m.Trail().front().alpha, -10); // the painter must not take it for an opaque arc
    m.TimerEvent();
    EXPECT_TRUE(m.Trail().empty());
}

TEST(GaugeFilterTest, Vectors)
{
    struct Case {
        const char* name;
        int pow, maxSpeed, maxAccel;
        std::vector<int> in, want;
    };
    // In "rising" 100 passes two stages that each move by the difference shifted right by 2: 100
    // >> 2 = 25, then 25 >> 2 = 6. The next input gives 25 + (75 >> 2) = 43 and 6 + (37 >> 2) =
    // 15. For -100 the second stage is -25 >> 2 = -7, rounded down. With an acceleration limit of
    // 2 the steps are 2 and 4.
    const Case cases[] = {
        {"rising", 2, 1000, 1000, {100, 100, 100}, {6, 15, 25}},
        {"falling: shifts are arithmetic", 2, 1000, 1000, {-100, -100, -100}, {-7, -17, -28}},
        {"speed 0 holds the output at 0", 2, 0, 1000, {100, 300, -300}, {0, 0, 0}},
        {"acceleration limit", 2, 1000, 2, {100, 100}, {2, 6}},
        {"speed limit", 0, 5, 1000, {100, 100, -100}, {5, 10, 5}},
        {"shift count modulo 32", 33, 1000, 1000, {10}, {2}},
        {"shift 31 of a negative input", 31, 1000, 1000, {-5}, {-1}},
        {"32-bit sums wrap", 0, INT_MAX, INT_MAX, {INT_MAX, INT_MIN}, {INT_MAX, INT_MIN}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The filter keeps its stages between calls, so a case needs a new object and its inputs
        // in order.
        GaugeMotion m;
        m.SetFilterPow(c.pow);
        m.SetMaxSpeed(c.maxSpeed);
        m.SetMaxAccel(c.maxAccel);
        std::vector<int> got;
        for (int x : c.in) {
            got.push_back(m.Filter2ndOrder(x));
        }
        EXPECT_EQ(got, c.want);
    }
}

TEST(GaugeFilterTest, WithSpeedZeroTheNeedleRestsAtTheAngleOfZero)
{
    GaugeMotion m = loadScale();
    m.SetFilterEnabled(true);
    m.SetFilterPow(3);
    m.SetMaxAccel(100);
    m.SetMaxSpeed(0);
    // Unfiltered, this would put the needle at 105 degrees at once.
    m.SetTargetPos(300);
    EXPECT_EQ(m.Angle(), 0); // the filter moves the needle only on ticks
    m.TimerEvent();
    // The filter's output stays 0, and 0 on this scale is -45 degrees, not angle 0.
    EXPECT_DOUBLE_EQ(m.Angle(), -45);
    for (int i = 0; i < 40; ++i) {
        m.TimerEvent();
    }
    EXPECT_DOUBLE_EQ(m.Angle(), -45);
}

TEST(GaugeFilterTest, TheFilteredNeedleReachesTheTargetAndTheTimerThenStops)
{
    GaugeMotion m = loadScale();
    m.SetFilterEnabled(true);
    m.SetFilterPow(2);
    m.SetMaxSpeed(20);
    m.SetMaxAccel(4);
    m.SetTargetPos(200);
    int ticks = 0;
    // The bound keeps a needle that never settles from hanging the test.
    while (m.TimerEnabled() && ticks < 1000) {
        m.TimerEvent();
        ++ticks;
        EXPECT_LE(m.Trail().size(), GaugeMotion::kMaxArcs);
    }
    EXPECT_LT(ticks, 1000);
    // Each integer stage settles up to 2^FilterPow - 1 below its input.
    EXPECT_NEAR(m.Angle(), (200 + 190) * 0.5 - 140, (2 * 3) * 0.5);
}
