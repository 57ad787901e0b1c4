/*
 * Draws the needle instrument and drives its animation from a QTimer. UpdateControlData reads the
 * bound object's value into the target held by m_motion, which works out angle and trail; the
 * timer then calls TimerEvent for each further step. After a change to m_motion, syncTimer has to
 * run so that the QTimer follows the motion's timer flag. Painting goes through RenderImage, which
 * reads the state and changes none of it.
 */
#include "qel/controls/Qelgauge.h"

#include "qel/controls/PanelContent.h"
#include "qel/model/Qelmanager.h"
#include "qel/model/ValueFormat.h"

#include <QPainter>

#include <algorithm>
#include <utility>

namespace qel {

using namespace gdiplus;

TQelGauge::TQelGauge(QWidget* owner) : TQelControl(owner)
{
    m_timer.setInterval(kDefaultTimerPeriod);
    connect(&m_timer, &QTimer::timeout, this, &TQelGauge::TimerEvent);
}

TQelGauge::~TQelGauge() { m_timer.stop(); }

void TQelGauge::setAndRepaint(int& field, int v)
{
    if (field == v) {
        return;
    }
    field = v;
    repaint();
}

void TQelGauge::SetGaugeCX(int v) { setAndRepaint(m_gaugeCX, v); }
void TQelGauge::SetGaugeCY(int v) { setAndRepaint(m_gaugeCY, v); }
void TQelGauge::SetNeedleCX(int v) { setAndRepaint(m_needleCX, v); }
void TQelGauge::SetNeedleCY(int v) { setAndRepaint(m_needleCY, v); }

void TQelGauge::SetInterval(int v)
{
    if (v == m_interval) {
        return;
    }
    m_interval = v;
    // A negative period becomes 0, which syncTimer takes as no animation.
    m_timer.setInterval(std::max(v, 0));
    syncTimer();
}

void TQelGauge::afterMotion(bool changed)
{
    syncTimer();
    if (changed) {
        repaint();
    }
}

void TQelGauge::SetMaxSpeed(int v) { afterMotion(m_motion.SetMaxSpeed(v)); }
void TQelGauge::SetMaxAccel(int v) { afterMotion(m_motion.SetMaxAccel(v)); }
void TQelGauge::SetMinValue(int v) { afterMotion(m_motion.SetMinValue(v)); }
void TQelGauge::SetMaxValue(int v) { afterMotion(m_motion.SetMaxValue(v)); }
void TQelGauge::SetMinAngle(int v) { afterMotion(m_motion.SetMinAngle(v)); }
void TQelGauge::SetMaxAngle(int v) { afterMotion(m_motion.SetMaxAngle(v)); }
void TQelGauge::SetTargetPos(double v) { afterMotion(m_motion.SetTargetPos(v)); }
void TQelGauge::SetFilterPow(int v) { afterMotion(m_motion.SetFilterPow(v)); }
void TQelGauge::SetFilterEnabled(bool v) { afterMotion(m_motion.SetFilterEnabled(v)); }

void TQelGauge::SetArcColor(TColor v)
{
    if (v == m_arcColor) {
        return;
    }
    m_arcColor = v;
    repaint();
}

void TQelGauge::SetBkPng(const QImage& png)
{
    m_bkPng = png;
    // Converted once here, so painting does not repeat the conversion for each frame.
    m_bkBitmap = PngToGpBitmap(m_bkPng);
    repaint();
}

void TQelGauge::SetNeedlePng(const QImage& png)
{
    m_needlePng = png;
    m_needleBitmap = PngToGpBitmap(m_needlePng);
    repaint();
}

// Starts the timer only when it is idle: QTimer::start on a running timer begins the period anew,
// so targets arriving faster than the period would keep putting off the tick.
void TQelGauge::syncTimer()
{
    const bool run = m_motion.TimerEnabled() && m_timer.interval() > 0;
    if (run && !m_timer.isActive()) {
        m_timer.start();
    } else if (!run && m_timer.isActive()) {
        m_timer.stop();
    }
}

void TQelGauge::TimerEvent()
{
    const bool repaintNeeded = m_motion.TimerEvent();
    syncTimer();
    if (repaintNeeded) {
        // Only schedules a paint, so Qt can merge it with others; the setters use repaint, which
        // paints before they return.
        update();
    }
}

RectF TQelGauge::ReadoutRect() const
{
    // A control of 300 by 300 gets its box at x = (300 - 180) / 2 = 60 and y = 300 - 50 - 32 =
    // 218.
    return {(float(width()) - kReadoutWidth) / 2, float(height()) - kReadoutHeight - kReadoutBottomMargin,
            float(kReadoutWidth), float(kReadoutHeight)};
}

QImage TQelGauge::RenderImage() const
{
    Bitmap bitmap(width(), height());
    {
        // The block ends the life of g before the finished image is taken from the bitmap. What is
        // drawn later lies on top: background, readout, trail, needle.
        Graphics g(bitmap);
        if (m_bkBitmap) {
            g.drawImage(*m_bkBitmap, 0, 0, float(m_bkBitmap->width()), float(m_bkBitmap->height()));
        }

        const RectF box = ReadoutRect();
        GraphicsPath frame;
        AddRoundRectPath(frame, 7, DrawArcs::all(), box.x, box.y, box.width, box.height);
        g.drawPath({ColorToArgb(255, kReadoutFrame), 2}, frame);

        // Arial may not be installed; the generic sans serif family then takes its place.
        const std::optional<FontFamily> arial = FontFamily::fromName(QStringLiteral("Arial"));
        const Font font{arial ? *arial : FontFamily::genericSansSerif(), 32, true};
        g.drawString(QString::fromStdString(ReadoutText()), font, box, StringAlignment::Far, StringAlignment::Center,
                     ColorToArgb(255, ReadoutColor()));

        // The trail's circle depends on the width alone: at 300 wide it has a side of 252 and runs
        // from x = 24 to 276.
        const float side = float(width()) - 48;
        for (const stc_arc_pos& arc : m_motion.Trail()) {
            // Two arcs of one tick fade together and only one is dropped a tick; the other
            // must not wrap round to an opaque alpha.
            const auto alpha = static_cast<std::uint8_t>(std::clamp(arc.alpha, 0, 255));
            g.drawArc({ColorToArgb(alpha, m_arcColor), float(kArcPenWidth)}, {24, 23, side, side}, float(arc.start),
                      float(arc.sweep));
        }

        // The origin moves to the gauge's pivot and the axes turn about it. Drawing the picture at
        // minus m_needleCX, m_needleCY puts that point of the picture on the pivot, so it stays in
        // place at every angle.
        g.resetWorldTransform();
        g.translateWorldTransform(float(m_gaugeCX), float(m_gaugeCY));
        g.rotateWorldTransform(float(m_motion.Angle()));
        if (m_needleBitmap) {
            g.drawImage(*m_needleBitmap, -float(m_needleCX), -float(m_needleCY), float(m_needleBitmap->width()),
                        float(m_needleBitmap->height()));
        }
    }
    return bitmap.image();
}

std::string TQelGauge::ReadoutText() const
{
    // Shows the target and not the needle's position, so with the filter on the number changes at
    // once while the needle is still on its way.
    return m_valueAbsent ? kAbsentReadout : FormatValue("%.0f", m_motion.TargetPos());
}

TColor TQelGauge::ReadoutColor() const { return m_valueAbsent ? kNoZoneColor : kReadoutText; }

void TQelGauge::paintEvent(QPaintEvent*)
{
    if (width() <= 0 || height() <= 0) {
        return;
    }
    QPainter painter(this);
    painter.drawImage(0, 0, RenderImage());
}

void TQelGauge::UpdateControlData()
{
    if (Manager() == nullptr) {
        return;
    }
    // A gauge bound to no parameter of the model rests as one without a value does.
    const TQelObj* obj = Manager()->GetObj(QelObjId());
    const bool absent = obj == nullptr || !obj->HasValue();
    // The readout needs its own update: if the target is already 0, SetTargetPos(0) changes
    // nothing and would not repaint, and a change between "0" and "--" would stay unseen.
    if (std::exchange(m_valueAbsent, absent) != absent) {
        update();
    }
    if (absent) {
        // The motion still limits this 0 to the scale, so on a scale from 20 to 100 the needle
        // rests at 20.
        SetTargetPos(0);
        return;
    }
    // The value is read as a single whatever its type, without the multiplier.
    const double f = floatFromBits(obj->Value);
    if (f != TargetPos()) {
        SetTargetPos(f);
    }
}

} // namespace qel
