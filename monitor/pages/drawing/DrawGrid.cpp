/*
 * Paints the visible part of a grid by calling back for each cell, starting at the first shown
 * column and row. The setters keep those two within the present counts and ask for a repaint.
 */
#include "monitor/pages/drawing/DrawGrid.h"

#include <QPainter>

#include <algorithm>

namespace monitor {

// Qt does not erase the background under this attribute, so paintEvent has to fill the whole
// widget itself.
DrawGrid::DrawGrid(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void DrawGrid::setRowHeight(int h)
{
    // At least 1, because visibleRows and rowAt divide by it.
    m_rowHeight = std::max(h, 1);
    update();
}

void DrawGrid::setRowCount(int n)
{
    m_rowCount = std::max(n, 0);
    // Fewer rows may leave the top row past the end: with top row 9 and 5 rows left it becomes 4.
    setTopRow(m_topRow);
}

void DrawGrid::setColumnWidths(std::vector<int> widths)
{
    m_widths = std::move(widths);
    setLeftCol(m_leftCol);
    update();
}

void DrawGrid::setLeftCol(int col)
{
    m_leftCol = std::clamp(col, 0, std::max(colCount() - 1, 0));
    update();
}

void DrawGrid::setTopRow(int row)
{
    m_topRow = std::clamp(row, 0, std::max(m_rowCount - 1, 0));
    update();
}

void DrawGrid::paintEvent(QPaintEvent*)
{
    QPainter canvas(this);
    canvas.fillRect(rect(), Qt::black);
    if (!m_draw)
        return;
    for (int col = m_leftCol, x = 0; col < colCount() && x < width(); x += columnWidth(col), ++col) {
        for (int row = m_topRow, y = 0; row < m_rowCount && y < height(); ++row, y += m_rowHeight) {
            const QRect cell(x, y, columnWidth(col), m_rowHeight);
            canvas.save();
            canvas.setClipRect(cell);
            m_draw(canvas, col, row, cell);
            canvas.restore();
        }
    }
}

} // namespace monitor
