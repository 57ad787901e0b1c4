// An owner-drawn grid without scroll bars: fixed row height, column widths, a first shown
// column and row, and a callback that draws each visible cell.
#pragma once

#include <QWidget>

#include <algorithm>
#include <functional>
#include <vector>

namespace monitor {

class DrawGrid : public QWidget {
    Q_OBJECT
public:
    using DrawCell = std::function<void(QPainter& canvas, int col, int row, const QRect& cell)>;

    explicit DrawGrid(QWidget* parent = nullptr);

    void setOnDrawCell(DrawCell draw) { m_draw = std::move(draw); }
    void setRowHeight(int h);
    int rowHeight() const { return m_rowHeight; }
    void setRowCount(int n);
    int rowCount() const { return m_rowCount; }
    // Widths of every column; the count is the column count.
    void setColumnWidths(std::vector<int> widths);
    int colCount() const { return static_cast<int>(m_widths.size()); }
    int columnWidth(int col) const { return m_widths.at(static_cast<std::size_t>(col)); }
    // Kept within the columns.
    void setLeftCol(int col);
    int leftCol() const { return m_leftCol; }
    // Kept within the rows.
    void setTopRow(int row);
    int topRow() const { return m_topRow; }
    // Rows that show whole.
    int visibleRows() const { return std::max(height() / m_rowHeight, 1); }
    // The row at a height in the grid; may be past the rows.
    int rowAt(int y) const { return m_topRow + (y < 0 ? -1 : y / m_rowHeight); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DrawCell m_draw;
    int m_rowHeight = 24;
    int m_rowCount = 0;
    std::vector<int> m_widths;
    int m_leftCol = 0;
    int m_topRow = 0;
};

} // namespace monitor
