// Geometry of the summary grid: name and value columns in pairs, each pair holding as many
// items as the grid has data rows, two pairs on screen, paged one pair at a time.
#pragma once

#include <cstdint>

namespace monitor {

class SummaryLayout {
public:
    static constexpr int kRowHeight = 31;
    static constexpr int kNameWidth = 380;
    static constexpr int kShownColumns = 4;
    static constexpr std::uint32_t kOddItemColor = 0x201800; // TColor, 0x00BBGGRR
    static constexpr std::uint32_t kEvenItemColor = 0x302000;
    static constexpr std::uint32_t kHeaderColor = 0x808080;

    // A grid shorter than two rows is laid out as two rows (header and one item row).
    SummaryLayout(int itemCount, int clientWidth, int clientHeight);

    int rowCount() const { return m_rowCount; } // header row included
    int colCount() const { return m_colCount; } // at least 1, as a grid always has a column
    int itemsPerPair() const { return m_rowCount - 1; }
    int columnWidth(int col) const { return col % 2 == 0 ? kNameWidth : m_valueWidth; }

    // Item at a data cell (row >= 1); may lie past the list.
    int itemIndex(int col, int row) const { return (col / 2) * itemsPerPair() + row - 1; }
    static std::uint32_t itemBackground(int index) { return index % 2 != 0 ? kOddItemColor : kEvenItemColor; }

    // Paging buttons for the first shown column.
    static bool leftEnabled(int leftCol) { return leftCol >= 1; }
    bool rightEnabled(int leftCol) const { return leftCol + 3 < m_colCount - 1; }

private:
    int m_rowCount;
    int m_colCount;
    int m_valueWidth;
};

} // namespace monitor
