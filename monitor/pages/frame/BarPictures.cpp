/*
 * Paints the top bar's pictures into images. makeBarPicture clears a transparent image, opens an
 * antialiased painter on it and hands painter and full rectangle to one draw function per picture.
 * The draw functions measure in fractions of that rectangle, so a picture scales with the size
 * asked for, and they set whatever pen and brush they need because the painter arrives with its
 * defaults.
 */
#include "monitor/pages/frame/BarPictures.h"

#include <QPainter>
#include <QPainterPath>

namespace monitor {

namespace {

const QColor kWhite(255, 255, 255);
const QColor kRed(230, 30, 30);
const QColor kYellow(255, 210, 0);
const QColor kGreen(40, 200, 60);

void drawOff(QPainter& p, const QRectF& r)
{
    QPen pen(kWhite, r.width() / 9, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    // The stroke lies half outside the ring's outline, so the inset of a sixth leaves it room: at
    // 40 pixels, 6.7 of inset against 2.2 for half a stroke.
    const QRectF ring = r.adjusted(r.width() / 6, r.height() / 6, -r.width() / 6, -r.height() / 6);
    p.drawArc(ring, 120 * 16, -240 * 16); // open at the top, where the stroke stands
    p.drawLine(QPointF(r.center().x(), r.top() + r.height() / 10), QPointF(r.center().x(), r.center().y()));
}

void drawRecord(QPainter& p, const QRectF& r)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
    p.drawEllipse(r.adjusted(r.width() / 6, r.height() / 6, -r.width() / 6, -r.height() / 6));
}

void drawPause(QPainter& p, const QRectF& r)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kYellow);
    // Five equal columns, the second and fourth filled: at 40 pixels the bars cover 8 to 16 and 24
    // to 32, with a gap as wide as a bar.
    const double w = r.width() / 5;
    const double top = r.top() + r.height() / 6;
    const double h = r.height() * 2 / 3;
    p.drawRect(QRectF(r.left() + w, top, w, h));
    p.drawRect(QRectF(r.right() - 2 * w, top, w, h));
}

// A plug and its socket: joined in green, apart and struck through in red.
void drawLink(QPainter& p, const QRectF& r, bool connected)
{
    const QColor colour = connected ? kGreen : kRed;
    // The gap moves the socket alone, by half its value: at 40 pixels from 20 to 22.5, while the
    // plug stays at 5 to 15 and the pins lengthen to reach the socket.
    const double gap = connected ? 0 : r.width() / 8;
    const double cy = r.center().y();
    const double body = r.height() / 3;
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    const QRectF plug(r.left() + r.width() / 8, cy - body / 2, r.width() / 4, body);
    const QRectF socket(r.center().x() + gap / 2, cy - body / 2, r.width() / 4, body);
    p.drawRect(plug);
    p.drawRect(socket);
    QPen pins(colour, r.height() / 14);
    p.setPen(pins);
    const double pinStart = plug.right();
    const double pinEnd = socket.left();
    p.drawLine(QPointF(pinStart, cy - body / 4), QPointF(pinEnd, cy - body / 4));
    p.drawLine(QPointF(pinStart, cy + body / 4), QPointF(pinEnd, cy + body / 4));
    p.drawLine(QPointF(r.left(), cy), plug.topLeft() + QPointF(0, body / 2));
    p.drawLine(socket.topRight() + QPointF(0, body / 2), QPointF(r.right(), cy));
    if (!connected) {
        // Drawn last so that the white stroke lies over plug, socket and pins.
        p.setPen(QPen(kWhite, r.height() / 14, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(r.center().x() - r.width() / 5, r.bottom() - r.height() / 6),
                   QPointF(r.center().x() + r.width() / 5, r.top() + r.height() / 6));
    }
}

void drawAlarm(QPainter& p, const QRectF& r)
{
    QPainterPath triangle;
    triangle.moveTo(r.center().x(), r.top() + r.height() / 12);
    triangle.lineTo(r.right() - r.width() / 12, r.bottom() - r.height() / 8);
    triangle.lineTo(r.left() + r.width() / 12, r.bottom() - r.height() / 8);
    triangle.closeSubpath();
    p.fillPath(triangle, kYellow);
    p.setPen(QPen(Qt::black, r.width() / 10, Qt::SolidLine, Qt::RoundCap));
    const double x = r.center().x();
    p.drawLine(QPointF(x, r.top() + r.height() * 0.35), QPointF(x, r.top() + r.height() * 0.62));
    // The round cap turns a single point into a dot as wide as the stroke, 4 pixels at 40.
    p.drawPoint(QPointF(x, r.top() + r.height() * 0.75));
}

} // namespace

QImage makeBarPicture(BarPicture picture, QSize size)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; without the fill they would show around the drawing.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0, 0, size.width(), size.height());
    switch (picture) {
    case BarPicture::Off: drawOff(p, r); break;
    case BarPicture::Record: drawRecord(p, r); break;
    case BarPicture::Pause: drawPause(p, r); break;
    case BarPicture::Disconnect: drawLink(p, r, false); break;
    case BarPicture::Connect: drawLink(p, r, true); break;
    case BarPicture::Alarm: drawAlarm(p, r); break;
    }
    return img;
}

} // namespace monitor
