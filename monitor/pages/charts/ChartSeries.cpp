/*
 * Turns a parameter's raw per-second history into what a chart draws, in functions that keep no
 * state between calls. chartPoints scales and pads the samples, smoothCurve fills in curve points
 * between them, fixedAxisRange or curveRange gives the left axis its limits, and curveColumns
 * squeezes the curve into pixel columns for painting. The history comes oldest first, but the
 * points run from the newest second back, so chartPoints reverses the order.
 */
#include "monitor/pages/charts/ChartSeries.h"

#include "qel/model/Qel_obj.h"
#include "qel/model/ValueType.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace monitor {

// Limits the span before multiplying: 5 gives 300 seconds, 90 gives 3600.
std::size_t chartSeconds(unsigned spanMinutes) { return std::size_t{std::min(spanMinutes, kChartMaxSpan)} * 60; }

std::vector<ChartPoint> chartPoints(const qel::TQelObj& obj, std::span<const std::optional<std::int32_t>> history,
                                    unsigned spanMinutes)
{
    const std::size_t count = chartSeconds(spanMinutes);
    const qel::stc_zone* zone = obj.GetZone(obj.ZoneIndex);
    const std::uint32_t color = zone ? zone->Color : kChartNoZoneColor;
    const std::size_t n = history.size();
    // The value of the second i seconds before the newest one, if it has one.
    const auto valueAt = [&](std::size_t i) -> std::optional<double> {
        // i >= n must be tested first: n - 1 - i is unsigned and would wrap when the history is
        // shorter than the span.
        if (i >= n || !history[n - 1 - i])
            return std::nullopt;
        const double v = qel::RawToDouble(obj.ValType, static_cast<std::uint32_t>(*history[n - 1 - i]), obj.Multiplier);
        return std::isfinite(v) ? v : 0.0;
    };
    std::optional<double> newestKnown;
    // Finds what to show for empty newest seconds: a history of 5, none, none starts the points
    // with 5 grey, 5 grey, 5 coloured.
    for (std::size_t i = 0; i < count && !newestKnown; ++i)
        newestKnown = valueAt(i);
    std::vector<ChartPoint> points;
    if (!newestKnown)
        return points;
    points.reserve(count);
    double last = *newestKnown;
    for (std::size_t i = 0; i < count; ++i) {
        if (const std::optional<double> v = valueAt(i)) {
            last = *v;
            points.push_back({last, color, false});
        } else {
            points.push_back({last, kChartPaddedColor, true});
        }
    }
    return points;
}

std::string chartTimeLabel(std::int64_t newestMs, int secondsBack)
{
    constexpr std::int64_t kSecondsPerDay = 86'400;
    std::int64_t s = (newestMs / 1000 - secondsBack) % kSecondsPerDay;
    // The remainder keeps the sign of a negative time: 5 seconds less 10 is -5, which becomes
    // 86395, or 23:59:55.
    if (s < 0)
        s += kSecondsPerDay;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60),
                  static_cast<int>(s % 60));
    return text;
}

std::optional<AxisRange> fixedAxisRange(const qel::TQelObj& obj)
{
    if (obj.Min == 0 && obj.Max == 0)
        return std::nullopt;
    const double a = obj.Min * obj.Multiplier;
    const double b = obj.Max * obj.Multiplier;
    if (!std::isfinite(a) || !std::isfinite(b))
        return std::nullopt;
    if (a == b)
        return AxisRange{a - 1, a + 1};
    // A negative multiplier swaps the ends: 0 and 100 times -0.1 must give -10 to 0.
    return AxisRange{std::min(a, b), std::max(a, b)};
}

std::vector<CurvePoint> smoothCurve(std::span<const ChartPoint> points, int factor)
{
    const std::size_t n = points.size();
    std::vector<CurvePoint> curve;
    if (n == 0)
        return curve;
    factor = std::max(factor, 1);
    // Cubic Hermite pieces on unit steps with slopes after Steffen: a slope is 0 at a peak or a
    // flat neighbour and at most twice either neighbouring secant, which keeps every piece
    // monotone, so the curve between two points stays between their values.
    const auto secant = [&](std::size_t i) { return points[i + 1].y - points[i].y; };
    std::vector<double> slope(n, 0.0);
    if (n > 1) {
        // An end point has one neighbour only, so it takes that secant as its slope.
        slope[0] = secant(0);
        slope[n - 1] = secant(n - 2);
    }
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const double before = secant(i - 1);
        const double after = secant(i);
        // Leaves the slope at 0: the points 1, 4, 2 have secants 3 and -2, so the curve turns
        // exactly at 4.
        if (before * after <= 0)
            continue;
        // Secants 1 and 3 give min(1, 3, 1) and slope 2, their mean; 1 and 8 give min(1, 8, 2.25)
        // and slope 2, held below the mean of 4.5.
        const double magnitude = std::min({std::abs(before), std::abs(after), std::abs(before + after) / 4});
        slope[i] = std::copysign(2 * magnitude, after);
    }
    // 60 points at factor 8 make 59 x 8 + 1 = 473 curve points.
    curve.reserve((n - 1) * static_cast<std::size_t>(factor) + 1);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const double y0 = points[i].y;
        const double y1 = points[i + 1].y;
        // Stops short of t = 1, since the next interval starts with that point; the last point is
        // added after the loop.
        for (int k = 0; k < factor; ++k) {
            const double t = static_cast<double>(k) / factor;
            const double t2 = t * t;
            const double t3 = t2 * t;
            double y = (2 * t3 - 3 * t2 + 1) * y0 + (t3 - 2 * t2 + t) * slope[i] + (-2 * t3 + 3 * t2) * y1 +
                       (t3 - t2) * slope[i + 1];
            // Only rounding could take it past the two values; it must not widen the axis.
            y = std::clamp(y, std::min(y0, y1), std::max(y0, y1));
            curve.push_back({static_cast<double>(i) + t, y, k == 0 ? points[i].color : points[i + 1].color});
        }
    }
    curve.push_back({static_cast<double>(n - 1), points[n - 1].y, points[n - 1].color});
    return curve;
}

AxisRange curveRange(std::span<const CurvePoint> curve)
{
    if (curve.empty())
        return {0, 1};
    const auto [lo, hi] = std::minmax_element(curve.begin(), curve.end(),
                                              [](const CurvePoint& a, const CurvePoint& b) { return a.y < b.y; });
    if (lo->y == hi->y)
        return {lo->y - 1, lo->y + 1};
    return {lo->y, hi->y};
}

std::vector<CurveColumn> curveColumns(std::span<const CurvePoint> curve, double lastX, int width)
{
    std::vector<CurveColumn> columns;
    if (curve.empty() || width <= 0)
        return columns;
    // Maps lastX to the last column: width 101 and lastX 50 give 2 columns per unit.
    const double scale = lastX > 0 ? (width - 1) / lastX : 0.0;
    for (const CurvePoint& p : curve) {
        const int col = std::clamp(static_cast<int>(std::lround(p.x * scale)), 0, width - 1);
        // Only the last column is compared, so the curve must come with x ascending, or a column
        // would appear twice.
        if (columns.empty() || columns.back().column != col) {
            columns.push_back({col, p.y, p.y, p.y, p.y, p.color});
            continue;
        }
        CurveColumn& c = columns.back();
        // The colour stays that of the column's first point, the newest one.
        c.last = p.y;
        c.low = std::min(c.low, p.y);
        c.high = std::max(c.high, p.y);
    }
    return columns;
}

} // namespace monitor
