// The chart of a chart frame: Qt Charts draws the black plot, its axes and dotted grid; the line
// itself, coloured point by point as Qt Charts' line series cannot, is painted over the plot from
// the curve's pixel columns.
#pragma once

#include "monitor/pages/charts/ChartSeries.h"

#include <QChartView>

#include <cstdint>
#include <optional>
#include <vector>

class QCategoryAxis;
class QValueAxis;

namespace monitor {

class ChartLineView final : public QChartView {
    Q_OBJECT
public:
    explicit ChartLineView(QWidget* parent = nullptr);

    // A fixed left axis, or none for one that follows the curve.
    void setAxisLimits(std::optional<AxisRange> fixed);
    // The curve of count points, point 0 the value at newestMs; one repaint.
    void setCurve(std::vector<CurvePoint> curve, int count, std::int64_t newestMs);
    void setBottomLabelFont(int points, std::uint32_t color);

    AxisRange axisRange() const;
    bool automaticAxis() const { return !m_fixed; }
    QStringList bottomLabels() const;

protected:
    void drawForeground(QPainter* painter, const QRectF& rect) override;

private:
    void showBottomLabels(int count, std::int64_t newestMs);

    QValueAxis* m_left;
    QCategoryAxis* m_bottom;
    std::optional<AxisRange> m_fixed;
    std::vector<CurvePoint> m_curve;
    int m_count = 0;
};

} // namespace monitor
