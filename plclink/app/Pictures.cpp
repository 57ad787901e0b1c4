/*
 * Paints the program's pictures into pixmaps at run time, so no image file is loaded. Positions
 * are fractions of the requested size, which lets a picture scale, while outline widths, corner
 * radii and the chips' pins are fixed in pixels. The background starts from an opaque fill; the
 * controller and transfer pictures start transparent, so what lies under them shows through. Later
 * shapes cover earlier ones, which makes the drawing order part of the picture.
 */
#include "plclink/app/Pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace plclink::app {

namespace {

// A new QPixmap holds undefined pixels until it is filled, so the fill has to come before any
// painting.
QPixmap transparentPixmap(QSize size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// The pins sit at fifths of the body's height: a body 40 high has them 8, 16, 24 and 32 below its
// top. They reach 5 pixels beyond the body on both sides, room the caller must leave.
void drawChip(QPainter& p, const QRectF& body)
{
    p.setPen(QPen(QColor(40, 40, 48), 1.5));
    const qreal pinStep = body.height() / 5;
    for (int i = 1; i < 5; ++i) {
        const qreal y = body.top() + i * pinStep;
        p.drawLine(QPointF(body.left() - 5, y), QPointF(body.left(), y));
        p.drawLine(QPointF(body.right(), y), QPointF(body.right() + 5, y));
    }
    p.setBrush(QColor(55, 60, 70));
    p.drawRoundedRect(body, 3, 3);
}

} // namespace

QPixmap MainBackground(QSize size)
{
    QPixmap pixmap(size);
    pixmap.fill(kBackgroundColour);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Runs from corner to corner: translucent white fades out at 0.55 of the way, then a
    // translucent dark tint grows.
    QLinearGradient sweep(0, 0, size.width(), size.height());
    sweep.setColorAt(0, QColor(255, 255, 255, 90));
    sweep.setColorAt(0.55, QColor(255, 255, 255, 0));
    sweep.setColorAt(1, QColor(90, 90, 110, 60));
    p.fillRect(pixmap.rect(), sweep);
    p.setPen(QPen(QColor(170, 170, 178), 2));
    p.setBrush(Qt::NoBrush);
    const int w = size.width();
    const int h = size.height();
    p.drawPolyline(QPolygonF({QPointF(w * 0.30, h * 0.80), QPointF(w * 0.30, h * 0.55), QPointF(w * 0.55, h * 0.55),
                              QPointF(w * 0.62, h * 0.40), QPointF(w * 0.95, h * 0.40)}));
    p.setBrush(QColor(170, 170, 178));
    for (const QPointF end : {QPointF(w * 0.30, h * 0.80), QPointF(w * 0.95, h * 0.40)})
        p.drawEllipse(end, 4, 4);
    return pixmap;
}

QPixmap ControllerPicture(int side)
{
    QPixmap pixmap = transparentPixmap(QSize(side, side));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = side;
    // The module on its rail.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 124, 130));
    p.drawRect(QRectF(s * 0.05, s * 0.78, s * 0.60, s * 0.06));
    QLinearGradient body(0, 0, s * 0.5, 0);
    body.setColorAt(0, QColor(70, 90, 120));
    body.setColorAt(1, QColor(40, 55, 80));
    p.setBrush(body);
    p.setPen(QPen(QColor(25, 30, 40), 1.5));
    p.drawRoundedRect(QRectF(s * 0.12, s * 0.15, s * 0.46, s * 0.65), 4, 4);
    // Status lights: run, error, link.
    const QColor lights[] = {QColor(60, 200, 80), QColor(220, 60, 50), kLineColour};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(lights[i]);
        p.drawEllipse(QPointF(s * 0.22, s * (0.25 + 0.09 * i)), s * 0.03, s * 0.03);
    }
    // Terminal blocks.
    p.setBrush(QColor(200, 200, 205));
    // Left edges at 0.30, 0.365, 0.43 and 0.495 of the side; the last block ends at 0.545, inside
    // the module's right edge at 0.58.
    for (int i = 0; i < 4; ++i)
        p.drawRect(QRectF(s * (0.30 + 0.065 * i), s * 0.62, s * 0.05, s * 0.10));
    // The cable to the PC.
    p.setPen(QPen(kLineColour, s * 0.03, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath cable;
    cable.moveTo(s * 0.58, s * 0.30);
    cable.cubicTo(s * 0.75, s * 0.30, s * 0.70, s * 0.12, s * 0.88, s * 0.12);
    p.drawPath(cable);
    return pixmap;
}

QPixmap TransferPicture(int side)
{
    QPixmap pixmap = transparentPixmap(QSize(side, side));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = side;
    drawChip(p, QRectF(s * 0.10, s * 0.30, s * 0.22, s * 0.40));
    drawChip(p, QRectF(s * 0.68, s * 0.30, s * 0.22, s * 0.40));
    p.setPen(Qt::NoPen);
    p.setBrush(kLineColour);
    p.drawPolygon(QPolygonF({QPointF(s * 0.38, s * 0.45), QPointF(s * 0.52, s * 0.45), QPointF(s * 0.52, s * 0.36),
                             QPointF(s * 0.64, s * 0.50), QPointF(s * 0.52, s * 0.64), QPointF(s * 0.52, s * 0.55),
                             QPointF(s * 0.38, s * 0.55)}));
    return pixmap;
}

} // namespace plclink::app
