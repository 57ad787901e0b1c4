#include "monitor/pages/mainview/MainViewArt.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace monitor {

namespace {

struct ButtonColors {
    QColor top;
    QColor bottom;
    QColor text;
};

ButtonColors colorsOf(ZeroButton::Look look)
{
    switch (look) {
    case ZeroButton::Look::Pressed: return {QColor(0x1E, 0x5A, 0x00), QColor(0x50, 0xB0, 0x10), Qt::white};
    case ZeroButton::Look::Unavailable:
        return {QColor(0x70, 0x70, 0x70), QColor(0x30, 0x30, 0x30), QColor(0xA0, 0xA0, 0xA0)};
    case ZeroButton::Look::Normal: break;
    }
    return {QColor(0x50, 0xB0, 0x10), QColor(0x1E, 0x5A, 0x00), Qt::white};
}

} // namespace

QImage makeZeroButtonImage(ZeroButton::Look look)
{
    QImage img(kZeroButtonSize, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    const ButtonColors c = colorsOf(look);
    QPainter p(&img);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QRectF r = QRectF(img.rect()).adjusted(1, 1, -1, -1);
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, c.top);
    fill.setColorAt(1, c.bottom);
    p.setPen(QPen(QColor(0x10, 0x10, 0x10), 2));
    p.setBrush(fill);
    p.drawRoundedRect(r, 14, 14);

    // "Zero" as a sign: two arrows pointing at a 0.
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(30);
    font.setBold(true);
    p.setFont(font);
    p.setPen(c.text);
    p.drawText(r, Qt::AlignCenter, QStringLiteral("0"));
    const double cy = r.center().y();
    for (const double sign : {-1.0, 1.0}) {
        const double tip = r.center().x() + sign * 22;
        const double back = tip + sign * 26;
        QPainterPath arrow;
        arrow.moveTo(tip, cy);
        arrow.lineTo(back, cy - 9);
        arrow.lineTo(back, cy + 9);
        arrow.closeSubpath();
        p.fillPath(arrow, c.text);
    }
    return img;
}

QImage makeReadoutPlate(QSize size)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(img.rect()).adjusted(1, 1, -1, -1);
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, QColor(0x3A, 0x3A, 0x3A));
    fill.setColorAt(1, QColor(0x14, 0x14, 0x14));
    p.setPen(QPen(QColor(0x60, 0x60, 0x60), 2));
    p.setBrush(fill);
    p.drawRoundedRect(r, 16, 16);
    return img;
}

} // namespace monitor
