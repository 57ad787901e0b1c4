/*
 * Derives the grid's geometry once, at construction; 30 items at 13 per pair round up to three
 * pairs, six columns.
 */
#include "monitor/core/grid/SummaryLayout.h"

#include <algorithm>

namespace monitor {

SummaryLayout::SummaryLayout(int itemCount, int clientWidth, int clientHeight)
{
    // The minimum of 2 keeps perPair at 1 or more, so the division below cannot meet zero.
    m_rowCount = std::max(clientHeight / kRowHeight, 2);
    const int perPair = m_rowCount - 1;
    const int n = std::max(itemCount, 0);
    const int pairs = n / perPair + (n % perPair != 0 ? 1 : 0);
    m_colCount = std::max(2 * pairs, 1);
    m_valueWidth = clientWidth / 2 - kNameWidth;
}

} // namespace monitor
