// Writes a text into an owner-drawn grid cell, vertically centred; the summary, state and events
// pages and the list dialog share it, and the forms their TColors.
#pragma once

#include <QPainter>
#include <QRect>
#include <QString>

class QWidget;

#include <cstdint>

namespace monitor {

// Alignment 0 left, 1 centred, anything else right; colour is a TColor (0x00BBGGRR).
void DrawCellText(QPainter& canvas, const QRect& cell, const QString& text, int alignment, std::uint32_t color);

QColor colorFromTColor(std::uint32_t color);
// A form or page painted all over in a TColor before its children.
void fillWithColor(QWidget& widget, std::uint32_t color);

} // namespace monitor
