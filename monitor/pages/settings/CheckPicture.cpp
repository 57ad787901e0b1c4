#include "monitor/pages/settings/CheckPicture.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPixmap>

namespace monitor {

namespace {

enum class Mark { None, Tick, Dash };

QPixmap checkImage(Mark mark)
{
    constexpr int s = CheckPicture::kSize;
    // The grey of a value that is not there, as the panels show it.
    const QColor noValue(0x80, 0x80, 0x80);
    QPixmap image(s, s);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(mark == Mark::Dash ? noValue : QColor(Qt::black), 2));
    painter.setBrush(mark == Mark::Dash ? QColor(0xC8, 0xC8, 0xC8) : QColor(Qt::white));
    painter.drawRoundedRect(QRectF(2, 2, s - 4, s - 4), 4, 4);
    if (mark == Mark::Dash) {
        painter.setPen(QPen(noValue, 5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0.3 * s, 0.5 * s), QPointF(0.7 * s, 0.5 * s));
    }
    if (mark == Mark::Tick) {
        painter.setPen(QPen(QColor(0, 160, 0), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF tick[] = {{0.22 * s, 0.5 * s}, {0.42 * s, 0.72 * s}, {0.78 * s, 0.28 * s}};
        painter.drawPolyline(tick, 3);
    }
    return image;
}

} // namespace

CheckPicture::CheckPicture(QWidget* parent) : QLabel(parent)
{
    resize(kSize, kSize);
    setPixmap(checkImage(Mark::None));
}

void CheckPicture::setTicked(bool ticked)
{
    m_ticked = ticked;
    m_known = true;
    setPixmap(checkImage(ticked ? Mark::Tick : Mark::None));
}

void CheckPicture::setUnknown()
{
    m_ticked = false;
    m_known = false;
    setPixmap(checkImage(Mark::Dash));
}

void CheckPicture::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (rect().contains(event->position().toPoint()))
        emit released();
}

} // namespace monitor
