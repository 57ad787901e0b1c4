/*
 * Paints the gauge's dial and needle as separate transparent pictures. Both take a pivot in their
 * own pixels and put the turning point at that pixel's middle, so a needle turned about its pivot
 * fits the dial's scale. Ticks and labels share one mapping from value to angle, with 0 degrees up
 * and angles growing clockwise.
 */
#include "qel/controls/GaugeArtwork.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <numbers>

namespace qel {

namespace {

// The point at distance r from the centre in the direction of a needle angle.
QPointF polar(QPointF centre, double r, double needleDegrees)
{
    // Sine serves x and the negated cosine y because 0 degrees is up and y grows downwards: 90
    // degrees lies to the right.
    const double a = needleDegrees * std::numbers::pi / 180.0;
    return {centre.x() + r * std::sin(a), centre.y() - r * std::cos(a)};
}

double angleOf(const GaugeScale& s, double value)
{
    // Computed in double to avoid integer division. With the default scale, 90 is 280 of 560
    // units, so -140 + 280 * 280 / 560 = 0, straight up. An empty range would divide by zero;
    // MakeGaugeDial returns before that.
    return s.minAngle + (value - s.minValue) * (double(s.maxAngle) - s.minAngle) / (double(s.maxValue) - s.minValue);
}

int firstMultipleAtOrAbove(int value, int step)
{
    // Division truncates towards zero, so a negative value already lands at or above itself: -190
    // with step 50 gives -150. A positive one may land below and needs one more step: 95 gives 50,
    // then 100.
    const int q = value / step;
    const int m = q * step;
    return m < value ? m + step : m;
}

} // namespace

QImage MakeGaugeDial(QSize size, QPoint pivot, int radius, const GaugeScale& scale)
{
    QImage dial(size, QImage::Format_ARGB32_Premultiplied);
    dial.fill(Qt::transparent);
    if (size.isEmpty() || radius <= 0) {
        return dial;
    }
    QPainter p(&dial);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QPointF c = QPointF(pivot) + QPointF(0.5, 0.5);

    QRadialGradient face(c, radius + 14);
    face.setColorAt(0, QColor(0x3A, 0x3A, 0x3A));
    face.setColorAt(0.85, QColor(0x22, 0x22, 0x22));
    face.setColorAt(1, QColor(0x10, 0x10, 0x10));
    p.setPen(QPen(kDialRimColor, 3));
    p.setBrush(face);
    // A face taller than the picture is closed along the picture's bottom, rim and all, rather
    // than cut off there.
    QPainterPath round;
    round.addEllipse(c, radius + 14, radius + 14);
    QPainterPath inside;
    // The inset of 2 leaves room for the outer half of the 3 wide rim pen along the picture's
    // edges.
    inside.addRect(QRectF(dial.rect()).adjusted(2, 2, -2, -2));
    p.drawPath(round.intersected(inside));

    // A step of 0 would divide by zero and a negative one would never reach the end of the loops,
    // so such a scale leaves the bare face.
    if (scale.maxValue <= scale.minValue || scale.minorStep <= 0 || scale.majorStep <= 0) {
        return dial;
    }
    const double tickOuter = radius - 8;
    for (int v = firstMultipleAtOrAbove(scale.minValue, scale.minorStep); v <= scale.maxValue; v += scale.minorStep) {
        // Long ticks appear only where a minor step lands on a major multiple, so majorStep should
        // be a multiple of minorStep for each label to have one.
        const bool major = v % scale.majorStep == 0;
        const double a = angleOf(scale, v);
        p.setPen(QPen(major ? Qt::white : QColor(0xB0, 0xB0, 0xB0), major ? 3 : 1.5, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(polar(c, tickOuter - (major ? 22 : 11), a), polar(c, tickOuter, a));
    }

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(std::max(10, radius / 12));
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    // Labels sit inside the long ticks, which are 22 long: radius 240 gives a font of 20 and
    // labels at 232 - 22 - 28 = 182.
    const double labelRadius = tickOuter - 22 - font.pixelSize() * 1.4;
    for (int v = firstMultipleAtOrAbove(scale.minValue, scale.majorStep); v <= scale.maxValue; v += scale.majorStep) {
        const QPointF at = polar(c, labelRadius, angleOf(scale, v));
        const QRectF box(at.x() - 40, at.y() - 15, 80, 30);
        p.drawText(box, Qt::AlignCenter, QString::number(v));
    }
    return dial;
}

QImage MakeGaugeNeedle(QSize size, QPoint pivot)
{
    QImage needle(size, QImage::Format_ARGB32_Premultiplied);
    needle.fill(Qt::transparent);
    if (size.isEmpty()) {
        return needle;
    }
    QPainter p(&needle);
    p.setRenderHint(QPainter::Antialiasing);
    const double cx = pivot.x() + 0.5;
    const double cy = pivot.y() + 0.5;
    // The widths follow the picture's: 52 gives 26 here, a blade 15.6 wide at the pivot and a hub
    // of radius 19.5.
    const double half = size.width() / 2.0;

    QPainterPath blade;
    blade.moveTo(cx, 0);
    blade.lineTo(cx + half * 0.30, cy);
    blade.lineTo(cx + half * 0.20, size.height());
    blade.lineTo(cx - half * 0.20, size.height());
    blade.lineTo(cx - half * 0.30, cy);
    blade.closeSubpath();
    p.setPen(QPen(QColor(0x80, 0x10, 0x00), 1));
    p.setBrush(QColor(0xFF, 0x40, 0x10));
    p.drawPath(blade);

    // The gradient's centre lies up and left of the pivot, which puts the highlight there. The hub
    // is drawn after the blade to cover its widest part.
    QRadialGradient hub(QPointF(cx - half * 0.25, cy - half * 0.25), half);
    hub.setColorAt(0, QColor(0xC0, 0xC0, 0xC0));
    hub.setColorAt(1, QColor(0x30, 0x30, 0x30));
    p.setPen(QPen(QColor(0x10, 0x10, 0x10), 2));
    p.setBrush(hub);
    p.drawEllipse(QPointF(cx, cy), half * 0.75, half * 0.75);
    return needle;
}

} // namespace qel
