/*
 * Draws a filled triangle into a transparent image and can lay it over a button as a child label.
 * addArrowPicture passes no colour, so its arrows take the default of makeArrowImage.
 */
#include "monitor/pages/drawing/ArrowPicture.h"

#include "monitor/pages/drawing/DrawCellText.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace monitor {

QImage makeArrowImage(QSize size, ArrowDirection direction, std::uint32_t color)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before the antialiased edges blend
    // into it.
    img.fill(Qt::transparent);
    // The far edges sit one pixel inside the image. A Left arrow of 20 by 10 has its tip at (1, 5)
    // and its base from (19, 1) to (19, 9).
    const double w = size.width() - 1;
    const double h = size.height() - 1;
    QPainterPath tri;
    switch (direction) {
    case ArrowDirection::Left:
        tri.moveTo(w, 1);
        tri.lineTo(1, size.height() / 2.0);
        tri.lineTo(w, h);
        break;
    case ArrowDirection::Right:
        tri.moveTo(1, 1);
        tri.lineTo(w, size.height() / 2.0);
        tri.lineTo(1, h);
        break;
    case ArrowDirection::Up:
        tri.moveTo(1, h);
        tri.lineTo(size.width() / 2.0, 1);
        tri.lineTo(w, h);
        break;
    case ArrowDirection::Down:
        tri.moveTo(1, 1);
        tri.lineTo(size.width() / 2.0, h);
        tri.lineTo(w, 1);
        break;
    }
    tri.closeSubpath();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(tri, colorFromTColor(color));
    return img;
}

QLabel* addArrowPicture(QWidget* button, QSize size, ArrowDirection direction)
{
    auto* arrow = new QLabel(button);
    arrow->setPixmap(QPixmap::fromImage(makeArrowImage(size, direction)));
    // Computed once: a button resized later does not recentre its arrow.
    arrow->setGeometry((button->width() - size.width()) / 2, (button->height() - size.height()) / 2, size.width(),
                       size.height());
    // A touch on the picture is a touch on its button, which ignores it while disabled.
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    return arrow;
}

} // namespace monitor
