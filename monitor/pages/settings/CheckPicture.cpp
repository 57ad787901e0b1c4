/*
 * Paints the check box into a pixmap for each state it is given and reports touches without
 * changing the state itself. The owner hears released, decides what it means and calls setState,
 * which stores the state and swaps the picture.
 */
#include "monitor/pages/settings/CheckPicture.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPixmap>

namespace monitor {

namespace {

QPixmap checkImage(CheckState state)
{
    constexpr int s = CheckPicture::kSize;
    // The grey of a value that is not there, as the panels show it.
    const QColor noValue(0x80, 0x80, 0x80);
    QPixmap image(s, s);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(state == CheckState::Unknown ? noValue : QColor(Qt::black), 2));
    painter.setBrush(state == CheckState::Unknown ? QColor(0xC8, 0xC8, 0xC8) : QColor(Qt::white));
    // The 2-pixel inset leaves room for the outline, whose pen reaches 1 pixel past the rectangle.
    painter.drawRoundedRect(QRectF(2, 2, s - 4, s - 4), 4, 4);
    if (state == CheckState::Unknown) {
        painter.setPen(QPen(noValue, 5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0.3 * s, 0.5 * s), QPointF(0.7 * s, 0.5 * s));
    }
    if (state == CheckState::Ticked) {
        painter.setPen(QPen(QColor(0, 160, 0), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The points are fractions of the size: at 40 pixels the tick runs from (8.8, 20) through
        // (16.8, 28.8) to (31.2, 11.2).
        const QPointF tick[] = {{0.22 * s, 0.5 * s}, {0.42 * s, 0.72 * s}, {0.78 * s, 0.28 * s}};
        painter.drawPolyline(tick, 3);
    }
    return image;
}

} // namespace

CheckPicture::CheckPicture(QWidget* parent) : QLabel(parent)
{
    resize(kSize, kSize);
    setPixmap(checkImage(m_state));
}

void CheckPicture::setState(CheckState state)
{
    m_state = state;
    setPixmap(checkImage(state));
}

void CheckPicture::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    // Qt delivers the release to the widget where the press began, so a finger that slid off the
    // picture before lifting is dropped here.
    if (rect().contains(event->position().toPoint()))
        emit released();
}

} // namespace monitor
