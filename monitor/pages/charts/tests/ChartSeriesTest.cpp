/*
 * Checks the arithmetic behind a chart without any widget, stage by stage. A history, oldest
 * first, becomes one point a second, newest first; the points become a smoothed curve; the curve
 * gives the range of an automatic axis and is folded into pixel columns. The time labels and the
 * fixed axis range are checked beside this path. The stages share no state, so each test builds
 * its own input, and the tests can run in any order.
 */
#include "monitor/pages/charts/ChartSeries.h"

#include "qel/model/Qel_obj.h"
#include "qel/model/ValueType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace monitor {
namespace {

// A FLOAT parameter whose current zone is the given one (-1: none).
std::unique_ptr<qel::TQelObj> floatObj(int zoneIndex = -1)
{
    auto p = std::make_unique<qel::TQelObj>();
    p->ValType = qel::vtFloat;
    p->Zones = {{qel::ZONE_COLOR_GREEN, 10, {}, 0}, {qel::ZONE_COLOR_RED, 0, {}, 0}};
    p->ZoneIndex = zoneIndex;
    return p;
}

using History = std::vector<std::optional<std::int32_t>>;

// A history slot is a 32-bit integer. For a FLOAT parameter it carries the bit pattern of the
// single, not its rounded value, so test values must be packed this way or they would be read as
// quite different numbers.
std::int32_t floatBits(float v) { return static_cast<std::int32_t>(qel::bitsFromFloat(v)); }

// Values 1, 2, ..., n as the stored bits of singles, oldest first.
History rising(int n)
{
    History h;
    for (int i = 1; i <= n; ++i)
        h.push_back(floatBits(static_cast<float>(i)));
    return h;
}

// The history 1 to 100 is turned round: point 0 is 100 and point 99 is 1. The other 3500 points of
// the hour repeat that oldest value in the padding colour and are marked as padded.
TEST(ChartPoints, AnHourWithHundredSecondsIsHundredColouredThenGreyAtTheOldest)
{
    const auto obj = floatObj(1);
    const auto points = chartPoints(*obj, rising(100), 60);
    ASSERT_EQ(points.size(), 3600u);
    EXPECT_EQ(points[0], (ChartPoint{100, qel::ZONE_COLOR_RED, false})) << "newest at the left";
    EXPECT_EQ(points[99], (ChartPoint{1, qel::ZONE_COLOR_RED, false}));
    const auto coloured = std::count_if(points.begin(), points.end(), [](const ChartPoint& p) { return !p.padded; });
    EXPECT_EQ(coloured, 100);
    for (std::size_t i = 100; i < points.size(); ++i)
        ASSERT_EQ(points[i], (ChartPoint{1, kChartPaddedColor, true})) << i;
}

TEST(ChartPoints, SpanCutsTheHistoryAndEveryValueTakesTheCurrentZone)
{
    struct Case {
        const char* name;
        int zone;
        int history;
        unsigned span;
        std::size_t points;
        std::uint32_t color;
        double newest;
        double oldestShown;
    };
    // One minute of 500 values keeps the newest 60, so the last point is 500 - 59 = 441. Ten
    // values in five minutes are padded to 300 points at the oldest value, 1. A span of 1000
    // minutes is held to 3600 points.
    const Case cases[] = {
        {"one minute of a long history", 0, 500, 1, 60, qel::ZONE_COLOR_GREEN, 500, 441},
        {"no zone", -1, 10, 5, 300, kChartNoZoneColor, 10, 1},
        {"a span past the hour is an hour", -1, 3600, 1000, 3600, kChartNoZoneColor, 3600, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto obj = floatObj(c.zone);
        const auto points = chartPoints(*obj, rising(c.history), c.span);
        ASSERT_EQ(points.size(), c.points);
        EXPECT_EQ(points.front().color, c.color);
        EXPECT_EQ(points.front().y, c.newest);
        EXPECT_EQ(points.back().y, c.oldestShown);
    }
}

TEST(ChartPoints, ScaledByTypeAndMultiplierAndNonNumbersCountAsZero)
{
    auto obj = floatObj();
    obj->ValType = qel::vtInt16;
    obj->Multiplier = 0.5;
    // For an integer type the slot is the number itself, and the multiplier is applied to it: 40 *
    // 0.5 = 20 for the newest second and -2 * 0.5 = -1 for the one before.
    const auto ints = chartPoints(*obj, History{-2, 40}, 1);
    EXPECT_EQ(ints[0].y, 20);
    EXPECT_EQ(ints[1].y, -1);

    obj->ValType = qel::vtFloat;
    obj->Multiplier = 1;
    const auto nan = floatBits(std::numeric_limits<float>::quiet_NaN());
    const auto inf = floatBits(std::numeric_limits<float>::infinity());
    // Both slots hold a value, so these are not seconds without one: the number in them is
    // unusable and is drawn as 0. The third point lies past the history and copies the second.
    const auto bad = chartPoints(*obj, History{nan, inf}, 1);
    EXPECT_EQ(bad[0].y, 0);
    EXPECT_EQ(bad[1].y, 0);
    EXPECT_EQ(bad[2].y, 0) << "the padding repeats the oldest, zeroed value";
}

// A second without a value is grey at the value of the nearest newer second that has one; the
// newest seconds, which have none newer, take the nearest older one. Without any value there is
// nothing to draw, rather than a line at 0.
TEST(ChartPoints, SecondsWithoutAValueAreGreyAtANeighbouringValue)
{
    const auto none = std::nullopt;
    struct Case {
        const char* name;
        History history;        // oldest first
        std::vector<double> ys; // newest first, the first points of a minute
        std::vector<bool> padded;
    };
    // Traced for the gap: the history 1, none, none, 8 gives 8, then two grey points at 8, the
    // nearest newer value, then the measured 1 and grey padding at 1. In the last row a measured 0
    // keeps its zone colour, so a value of zero is told apart from no value.
    const Case cases[] = {
        {"before the first value", {none, none, floatBits(4), floatBits(5)}, {5, 4, 4, 4, 4}, {0, 0, 1, 1, 1}},
        {"a gap", {floatBits(1), none, none, floatBits(8)}, {8, 8, 8, 1, 1}, {0, 1, 1, 0, 1}},
        {"down now", {floatBits(2), floatBits(3), none, none}, {3, 3, 3, 2, 2}, {1, 1, 0, 0, 1}},
        {"zero measured", {floatBits(0), none}, {0, 0, 0}, {1, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto obj = floatObj(0);
        const auto points = chartPoints(*obj, c.history, 1);
        ASSERT_EQ(points.size(), 60u);
        for (std::size_t i = 0; i < c.ys.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(points[i].y, c.ys[i]);
            EXPECT_EQ(points[i].padded, c.padded[i]);
            EXPECT_EQ(points[i].color, c.padded[i] ? kChartPaddedColor : qel::ZONE_COLOR_GREEN);
        }
    }
    EXPECT_TRUE(chartPoints(*floatObj(), History{}, 5).empty()) << "no history";
    EXPECT_TRUE(chartPoints(*floatObj(), History(10, none), 5).empty()) << "no value in it";
    EXPECT_TRUE(chartPoints(*floatObj(), History{floatBits(3), none, none}, 0).empty()) << "no span";
    // A single value is enough for a full minute, although the newest second has none: the points
    // on both sides of it are filled from it.
    EXPECT_EQ(chartPoints(*floatObj(), History{floatBits(3), none}, 1).size(), 60u) << "one value in the span";
}

TEST(ChartTimeLabel, SecondsBackAcrossMidnight)
{
    // Milliseconds of the day for 14:05:09.123; the fraction is dropped from the label. Going back
    // past midnight wraps round: 5 s after midnight less 10 s is 23:59:55. Whole days in the time
    // are ignored.
    const std::int64_t at140509 = ((14 * 60 + 5) * 60 + 9) * 1000 + 123;
    EXPECT_EQ(chartTimeLabel(at140509, 0), "14:05:09");
    EXPECT_EQ(chartTimeLabel(at140509, 3600), "13:05:09");
    EXPECT_EQ(chartTimeLabel(5000, 10), "23:59:55");
    EXPECT_EQ(chartTimeLabel(86'400'000LL * 3 + 1000, 0), "00:00:01") << "any day";
}

TEST(FixedAxisRange, FromMinAndMaxScaled)
{
    struct Case {
        double min, max, multiplier;
        std::optional<AxisRange> range;
    };
    // No range means that the axis follows the curve: both limits zero, or a scaled limit that
    // overflows, as 1e308 * 1e10 does. Limits are put in order after scaling, because a negative
    // multiplier swaps them: -5 and 5 times -2 become 10 and -10. Equal limits are widened by 1 on
    // each side, so the axis never has zero height.
    const Case cases[] = {
        {0, 0, 1, std::nullopt},        {0, 0, 9.87, std::nullopt},      {10, -10, 1, AxisRange{-10, 10}},
        {0, 35, 10, AxisRange{0, 350}}, {-5, 5, -2, AxisRange{-10, 10}}, {5, 5, 1, AxisRange{4, 6}},
        {0, 1e308, 1e10, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << " " << c.max << " x" << c.multiplier);
        qel::TQelObj obj;
        obj.Min = c.min;
        obj.Max = c.max;
        obj.Multiplier = c.multiplier;
        EXPECT_EQ(fixedAxisRange(obj), c.range);
    }
}

std::vector<ChartPoint> pointsOf(std::initializer_list<double> ys, std::uint32_t color = 1)
{
    std::vector<ChartPoint> p;
    for (double y : ys)
        p.push_back({y, color, false});
    return p;
}

TEST(SmoothCurve, PassesThroughThePointsAndKeepsAStraightLine)
{
    const auto zigzag = pointsOf({0, 10, 0, 10, 0});
    const auto curve = smoothCurve(zigzag, kChartSmoothingFactor);
    // Five points make four stretches of eight steps each, plus the end point: 33. Point i
    // therefore lies at index i * 8, which the checks below rely on.
    ASSERT_EQ(curve.size(), 4u * 8u + 1u);
    for (std::size_t i = 0; i < zigzag.size(); ++i) {
        EXPECT_DOUBLE_EQ(curve[i * 8].x, static_cast<double>(i));
        EXPECT_NEAR(curve[i * 8].y, zigzag[i].y, 1e-12);
    }
    for (const CurvePoint& p : curve) {
        ASSERT_GE(p.y, 0) << p.x;
        ASSERT_LE(p.y, 10) << p.x;
    }
    // Index 10 is x = 1.25, on the way from 10 down to 0. A straight line would be at 7.5 there; a
    // curve that leaves the peak level is still above it.
    EXPECT_GT(curve[8 + 2].y, 7.5) << "a quarter of the way down from a peak: smooth, not straight";

    for (const CurvePoint& p : smoothCurve(pointsOf({3, 5, 7, 9}), 8))
        EXPECT_NEAR(p.y, 3 + 2 * p.x, 1e-12);

    const auto one = smoothCurve(pointsOf({4}), 8);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].y, 4);
    EXPECT_TRUE(smoothCurve({}, 8).empty());
}

// Where the values jump, as at the join of a gap and a measurement, the curve runs between the two
// values and swings past neither: every stretch stays within the points it joins.
TEST(SmoothCurve, NoStretchLeavesTheRangeOfItsTwoPoints)
{
    // Flat runs next to jumps, uneven steps and very large values: the shapes on which an ordinary
    // smooth curve overshoots.
    const std::vector<std::vector<double>> series = {
        {0, 0, 0, 0, 5.1, 5.1, 5.2, 5.0, 5.1},
        {10, 10, 10, -3, -3, -3},
        {1, 2, 4, 8, 16, 32, 1, 1},
        {0, 100, 0, 100},
        {7, 7},
        {1, 1e9, 1e9, -1e9},
    };
    for (const auto& ys : series) {
        std::vector<ChartPoint> points;
        for (double y : ys)
            points.push_back({y, 1, false});
        const auto curve = smoothCurve(points, kChartSmoothingFactor);
        for (const CurvePoint& p : curve) {
            // The whole part of x names the stretch. At the last point there is no next one, so j
            // stays on it and both bounds are that value. The comparisons have no tolerance: even
            // a rounding error beyond a point fails.
            const auto i = static_cast<std::size_t>(p.x);
            const std::size_t j = std::min(i + 1, ys.size() - 1);
            ASSERT_GE(p.y, std::min(ys[i], ys[j])) << "at " << p.x;
            ASSERT_LE(p.y, std::max(ys[i], ys[j])) << "at " << p.x;
        }
    }
}

TEST(SmoothCurve, EachStretchTakesTheColourOfThePointItReaches)
{
    std::vector<ChartPoint> points{{1, 0xAA, false}, {2, 0xAA, false}, {2, kChartPaddedColor, true}};
    const auto curve = smoothCurve(points, 4);
    // Three points with four steps a stretch give nine curve points. Index 4 is the second point
    // itself; 5 to 8 lead to the third and take its grey.
    ASSERT_EQ(curve.size(), 9u);
    EXPECT_EQ(curve[0].color, 0xAAu);
    EXPECT_EQ(curve[3].color, 0xAAu);
    EXPECT_EQ(curve[4].color, 0xAAu) << "the last real point itself";
    EXPECT_EQ(curve[5].color, kChartPaddedColor) << "on the way to the first grey second";
    EXPECT_EQ(curve[8].color, kChartPaddedColor);
}

TEST(CurveRange, ExtremesOfTheCurve)
{
    // An empty curve and a flat one still give a range of non-zero height, since a plot has to
    // divide by it: 0 to 1 for none, and one unit either side of a flat 7.
    EXPECT_EQ(curveRange({}), (AxisRange{0, 1}));
    const std::vector<CurvePoint> flat{{0, 7, 0}, {1, 7, 0}};
    EXPECT_EQ(curveRange(flat), (AxisRange{6, 8}));
    const std::vector<CurvePoint> some{{0, 3, 0}, {1, -2, 0}, {2, 9, 0}};
    EXPECT_EQ(curveRange(some), (AxisRange{-2, 9}));
}

TEST(CurveColumns, AnHourOnAPlotKeepsEveryExtremeInItsColumn)
{
    std::vector<ChartPoint> points;
    // A slow sine with one spike of a single second. Some 28800 curve points fall on 537 columns,
    // about 54 to a column, so a method that merely picked samples would lose the spike.
    for (int i = 0; i < 3600; ++i)
        points.push_back({i == 1234 ? 500.0 : std::sin(i * 0.01), i < 100 ? 0x11u : kChartPaddedColor, i >= 100});
    const auto curve = smoothCurve(points, kChartSmoothingFactor);
    const int width = 537;
    const auto columns = curveColumns(curve, 3599, width);
    ASSERT_EQ(columns.size(), static_cast<std::size_t>(width));
    for (int c = 0; c < width; ++c) {
        const CurveColumn& col = columns[static_cast<std::size_t>(c)];
        ASSERT_EQ(col.column, c);
        ASSERT_LE(col.low, std::min(col.first, col.last));
        ASSERT_GE(col.high, std::max(col.first, col.last));
    }
    const auto peak = std::max_element(columns.begin(), columns.end(),
                                       [](const CurveColumn& a, const CurveColumn& b) { return a.high < b.high; });
    EXPECT_DOUBLE_EQ(peak->high, 500.0);
    // The first and last points sit on columns 0 and 536, so point 1234 lands at 1234 * 536 / 3599
    // = 183.8, rounded to column 184.
    EXPECT_EQ(peak->column, static_cast<int>(std::lround(1234.0 * (width - 1) / 3599)));
    EXPECT_EQ(columns.front().color, 0x11u);
    EXPECT_EQ(columns.back().color, kChartPaddedColor);
}

TEST(CurveColumns, AMinuteLeavesColumnsBetweenItsPointsEmpty)
{
    // 59 * 8 + 1 = 473 curve points over 537 columns lie more than one column apart, so no two
    // share one, and the columns between them are left out of the result instead of being filled.
    const auto curve = smoothCurve(std::vector<ChartPoint>(60, ChartPoint{1, 2, false}), kChartSmoothingFactor);
    const auto columns = curveColumns(curve, 59, 537);
    EXPECT_EQ(columns.size(), curve.size()) << "one curve point a column";
    EXPECT_EQ(columns.front().column, 0);
    EXPECT_EQ(columns.back().column, 536);
    EXPECT_TRUE(curveColumns(curve, 59, 0).empty());
    EXPECT_EQ(curveColumns(curve, 0, 10).size(), 1u) << "every point in column 0";
}

} // namespace
} // namespace monitor
