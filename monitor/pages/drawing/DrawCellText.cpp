/*
 * Turns TColor values into Qt colours and uses them to paint widget backgrounds and cell texts.
 * The text position comes from cellTextOrigin, fed with the painter's current font, so the caller
 * sets the font first.
 */
#include "monitor/pages/drawing/DrawCellText.h"

#include "monitor/core/grid/CellTextLayout.h"

#include <QFontMetrics>
#include <QPalette>
#include <QWidget>

namespace monitor {

QColor colorFromTColor(std::uint32_t color)
{
    // Red is the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255.
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

void fillWithColor(QWidget& widget, std::uint32_t color)
{
    QPalette pal = widget.palette();
    pal.setColor(QPalette::Window, colorFromTColor(color));
    widget.setPalette(pal);
    // Without this a child widget would not paint its Window colour.
    widget.setAutoFillBackground(true);
}

void DrawCellText(QPainter& canvas, const QRect& cell, const QString& text, int alignment, std::uint32_t color)
{
    const QFontMetrics metrics(canvas.font());
    const CellPoint at = cellTextOrigin({cell.left(), cell.top(), cell.width(), cell.height()},
                                        metrics.horizontalAdvance(text), metrics.height(), alignment);
    canvas.setPen(colorFromTColor(color));
    // The point is the text's top left, as a canvas writes it.
    canvas.drawText(at.x, at.y + metrics.ascent(), text);
}

} // namespace monitor
