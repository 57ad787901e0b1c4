// One chart's line apart from its widgets: the points of a parameter's one-second history over
// the chosen span, newest first and grey where a second has no value, the smoothed curve
// through them, the left axis' range, and the curve reduced to the plot's pixel columns.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qel {
class TQelObj;
}

namespace monitor {

inline constexpr std::uint32_t kChartPaddedColor = 0x808080; // TColor of seconds without a value
inline constexpr std::uint32_t kChartNoZoneColor = 0x00FF00;
inline constexpr std::uint32_t kChartLineColor = 0x40FF00;
inline constexpr std::array<unsigned, 5> kChartSpans{1, 5, 15, 30, 60}; // minutes the operator picks from
inline constexpr unsigned kChartMaxSpan = 60;                           // the histories hold one hour
inline constexpr int kChartSmoothingFactor = 8;                         // curve points per point

struct ChartPoint {
    double y = 0;
    std::uint32_t color = kChartPaddedColor;
    bool padded = true; // no value for this second: a known value repeated
    friend bool operator==(const ChartPoint&, const ChartPoint&) = default;
};

// The seconds a chart of the span shows: spanMinutes x 60, at most an hour.
std::size_t chartSeconds(unsigned spanMinutes);

// chartSeconds(spanMinutes) points, point i the second i seconds before the newest second of history
// (oldest first; none: no value that second). Every real value takes the object's current
// zone colour. A second without a value, in the history or before it, is grey at the value of the
// nearest newer second that has one, or, for the newest seconds, of the nearest older one; no
// points at all when the span holds no value. A value that is not a finite number counts as 0,
// so that one bad reading cannot spoil the axis.
std::vector<ChartPoint> chartPoints(const qel::TQelObj& obj, std::span<const std::optional<std::int32_t>> history,
                                    unsigned spanMinutes);

// The label of the point secondsBack before the local time newestMs (milliseconds, any day):
// hours, minutes and seconds, "hh:mm:ss".
std::string chartTimeLabel(std::int64_t newestMs, int secondsBack);

struct AxisRange {
    double min = 0;
    double max = 0;
    friend bool operator==(const AxisRange&, const AxisRange&) = default;
};

// Fixed from the smaller to the larger of Min and Max scaled by the multiplier; none (the axis
// scales itself) when both are 0 or the scaled range is no finite number. A range of one value is widened by 1 either side, since an
// axis of no height shows nothing.
std::optional<AxisRange> fixedAxisRange(const qel::TQelObj& obj);

struct CurvePoint {
    double x = 0; // point index, fractions between points
    double y = 0;
    std::uint32_t color = kChartPaddedColor;
};

// A smooth curve through the points at x = 0, 1, ...: factor curve points per interval and the
// last point. It never leaves the range of the two points it runs between, so a step in the
// values shows no swing past either side. The stretch from point i to i + 1 takes point i + 1's colour, as a line
// series draws each segment in the colour of the point it reaches.
std::vector<CurvePoint> smoothCurve(std::span<const ChartPoint> points, int factor);

// The smallest and largest y of the curve; 0..1 for no curve, value +- 1 for a flat one.
AxisRange curveRange(std::span<const CurvePoint> curve);

// What the curve does inside one pixel column of the plot.
struct CurveColumn {
    int column = 0;
    double first = 0; // y where the curve enters
    double last = 0;  // y where it leaves
    double low = 0;
    double high = 0;
    std::uint32_t color = kChartPaddedColor; // the column's newest point's
};

// The curve over x from 0 to lastX on width columns, the columns without curve points left
// out: drawn column by column it looks as the whole curve would, at a cost bound by the width.
std::vector<CurveColumn> curveColumns(std::span<const CurvePoint> curve, double lastX, int width);

} // namespace monitor
