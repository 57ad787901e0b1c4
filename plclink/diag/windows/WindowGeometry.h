// What the diagnosis windows share of their layout: sizes kept in twips, Windows colours, grid cells.
#pragma once
#include <QColor>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace plclink::diag {

// Shown at 15 twips a pixel (96 dots per inch).
constexpr int px(int twips) { return twips / 15; }
constexpr int twips(int pixels) { return pixels * 15; }

constexpr int kButtonHeight = 375;

// The designed width of buttons, or the room the widest caption takes in its button's font where
// that is more: the designed widths leave no room for a wider font. The style's own minimum button
// width is left out, as the designed widths are narrower on purpose.
inline int FittedButtonWidth(int designedTwips, std::initializer_list<const QPushButton*> buttons)
{
    int width = px(designedTwips);
    for (const QPushButton* button : buttons) {
        const QStyle* style = button->style();
        const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
        const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        width = std::max(width,
                         button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width() + margin + 2 * frame);
    }
    return width;
}

// A colour of the form 0x00BBGGRR.
inline QColor fromWindowsColour(std::uint32_t colour)
{
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

// A grid cell's text in a Windows colour, vertically centred.
inline QTableWidgetItem* GridItem(const std::string& text, std::uint32_t colour = 0,
                                  Qt::Alignment alignment = Qt::AlignHCenter)
{
    auto* item = new QTableWidgetItem(QString::fromStdString(text));
    item->setForeground(fromWindowsColour(colour));
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    return item;
}

// One line of text a row, the row no higher than its font and a small margin.
inline void useCompactRows(QTableWidget* grid)
{
    grid->setWordWrap(false);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 4);
}

} // namespace plclink::diag
