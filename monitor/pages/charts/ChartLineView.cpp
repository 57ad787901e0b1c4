/*
 * Draws one curve, its newest point at the left, over a plot whose axes and grid Qt Charts paints.
 * setCurve stores the points, sets the axes and asks for a repaint; drawForeground then reduces
 * the stored points to pixel columns and strokes them as polylines, a new one at each change of
 * colour. The left axis either keeps the limits given to setAxisLimits or is fitted again by each
 * setCurve.
 */
#include "monitor/pages/charts/ChartLineView.h"

#include "monitor/pages/drawing/DrawCellText.h"

#include <QCategoryAxis>
#include <QGraphicsLayout>
#include <QLineSeries>
#include <QPainter>
#include <QValueAxis>

#include <algorithm>

namespace monitor {

namespace {

constexpr int kBottomLabels = 5;

QValueAxis* styledAxis(QValueAxis* axis)
{
    axis->setLabelsColor(Qt::white);
    axis->setLinePen(QPen(Qt::white));
    axis->setGridLinePen(QPen(colorFromTColor(0x515151), 1, Qt::DotLine));
    axis->setMinorTickCount(0);
    return axis;
}

} // namespace

ChartLineView::ChartLineView(QWidget* parent) : QChartView(parent), m_left(new QValueAxis), m_bottom(new QCategoryAxis)
{
    QChart* c = chart();
    c->setBackgroundBrush(Qt::black);
    c->setPlotAreaBackgroundBrush(Qt::black);
    c->setPlotAreaBackgroundVisible(true);
    c->setBackgroundRoundness(0);
    c->setMargins({40, 20, 20, 0});
    c->layout()->setContentsMargins(0, 0, 0, 0);
    c->legend()->hide();
    c->setAnimationOptions(QChart::NoAnimation);
    setFrameShape(QFrame::NoFrame);
    setBackgroundBrush(Qt::black);
    setInteractive(false);
    setDragMode(NoDrag);

    styledAxis(m_left);
    m_bottom->setLinePen(QPen(Qt::white));
    m_bottom->setGridLinePen(QPen(colorFromTColor(0x515151), 1, Qt::DotLine));
    m_bottom->setLabelsColor(Qt::white);
    // Puts a label at its own value; by default it would be centred between two category bounds.
    m_bottom->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    c->addAxis(m_left, Qt::AlignLeft);
    c->addAxis(m_bottom, Qt::AlignBottom);
    // Qt Charts shows an axis only while a series uses it: an empty one carries both.
    auto* anchor = new QLineSeries;
    c->addSeries(anchor);
    anchor->attachAxis(m_left);
    anchor->attachAxis(m_bottom);
    m_left->setRange(0, 1);
    m_bottom->setRange(0, 1);
}

void ChartLineView::setAxisLimits(std::optional<AxisRange> fixed)
{
    // Going back to an automatic axis leaves the old range in place until the next setCurve fits
    // it.
    m_fixed = fixed;
    if (m_fixed)
        m_left->setRange(m_fixed->min, m_fixed->max);
}

void ChartLineView::setCurve(std::vector<CurvePoint> curve, int count, std::int64_t newestMs)
{
    m_curve = std::move(curve);
    m_count = count;
    if (!m_fixed) {
        const AxisRange r = curveRange(m_curve);
        m_left->setRange(r.min, r.max);
        // Widens the range to round tick values, so the axis can reach past the curve's own
        // extremes.
        m_left->applyNiceNumbers();
    }
    showBottomLabels(count, newestMs);
    // The view is a scroll area that paints on its viewport, so that is the widget to update.
    viewport()->update();
}

void ChartLineView::showBottomLabels(int count, std::int64_t newestMs)
{
    // The loop runs over a returned copy of the labels, so remove can change the axis meanwhile.
    for (const QString& label : m_bottom->categoriesLabels())
        m_bottom->remove(label);
    // At least 1, so that a count of 0 or 1 still gives the axis a width.
    const int last = std::max(count - 1, 1);
    m_bottom->setRange(0, last);
    m_bottom->setStartValue(0);
    for (int k = 0; k < kBottomLabels; ++k) {
        // Labels stand at fifths of the span: 60 points give 0, 12, 24, 36 and 48 seconds back,
        // and the oldest point, 59, has none.
        const int at = std::min(count * k / kBottomLabels, last);
        m_bottom->append(QString::fromStdString(chartTimeLabel(newestMs, at)), at);
    }
}

void ChartLineView::setBottomLabelFont(int points, std::uint32_t color)
{
    QFont f = m_bottom->labelsFont();
    f.setPointSize(points);
    m_bottom->setLabelsFont(f);
    m_bottom->setLabelsColor(colorFromTColor(color));
}

AxisRange ChartLineView::axisRange() const { return {m_left->min(), m_left->max()}; }

QStringList ChartLineView::bottomLabels() const { return m_bottom->categoriesLabels(); }

void ChartLineView::drawForeground(QPainter* painter, const QRectF&)
{
    const QRectF plot = chart()->plotArea();
    // Past this test there is a point and a width of at least 1, so curveColumns returns at least
    // one column, which columns.front() relies on.
    if (m_curve.empty() || plot.width() < 1 || plot.height() < 1)
        return;
    const double lo = m_left->min();
    const double span = m_left->max() - lo;
    // A value beyond a fixed axis runs along its edge rather than out of the plot, where the clip
    // would take it away.
    const auto yAt = [&](double y) {
        // The half pixel keeps a line at the edge inside the clip. With lo 0, span 100 and a plot
        // from 10 down to 210, the value 25 lands at 210 - 50 = 160.
        return std::clamp(plot.bottom() - (y - lo) / span * plot.height(), plot.top() + 0.5, plot.bottom() - 0.5);
    };
    const int width = static_cast<int>(plot.width());
    const auto columns = curveColumns(m_curve, std::max(m_count - 1, 1), width);

    painter->save();
    painter->setClipRect(plot);
    painter->setRenderHint(QPainter::Antialiasing, false);
    QPolygonF run;
    std::uint32_t runColor = columns.front().color;
    const auto flush = [&] {
        if (run.size() > 1) {
            painter->setPen(QPen(colorFromTColor(runColor), 1));
            painter->drawPolyline(run);
        }
    };
    for (const CurveColumn& c : columns) {
        const double x = plot.left() + c.column + 0.5;
        if (c.color != runColor) {
            flush();
            // The new colour starts where the old one ended, so the line has no gap.
            const QPointF joint = run.isEmpty() ? QPointF(x, yAt(c.first)) : run.back();
            run.clear();
            run << joint;
            runColor = c.color;
        }
        run << QPointF(x, yAt(c.first));
        // Several values in one column become a vertical stroke over their whole range, so a peak
        // narrower than a pixel still shows.
        if (c.low != c.high)
            run << QPointF(x, yAt(c.high)) << QPointF(x, yAt(c.low));
        run << QPointF(x, yAt(c.last));
    }
    flush();
    painter->restore();
}

} // namespace monitor
