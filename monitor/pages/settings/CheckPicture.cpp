#include "monitor/pages/settings/CheckPicture.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPixmap>

namespace monitor {

namespace {

QPixmap checkImage(bool ticked)
{
    constexpr int s = CheckPicture::kSize;
    QPixmap image(s, s);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 2));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(2, 2, s - 4, s - 4), 4, 4);
    if (ticked) {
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
    setPixmap(checkImage(false));
}

void CheckPicture::setTicked(bool ticked)
{
    m_ticked = ticked;
    setPixmap(checkImage(ticked));
}

void CheckPicture::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (rect().contains(event->position().toPoint()))
        emit released();
}

} // namespace monitor
