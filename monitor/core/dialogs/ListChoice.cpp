/*
 * Calculations for the list dialog that depend on their arguments alone; -1 stands for no row,
 * both in and out.
 */
#include "monitor/core/dialogs/ListChoice.h"

#include <algorithm>
#include <cmath>

namespace monitor {

int listRowHeight(int clientHeight)
{
    // In single precision, as the rows have always been computed.
    const float tenths = 10.0f * (static_cast<float>(clientHeight) * (1.0f / kListDefaultRowHeight) + 0.5f);
    const int k = static_cast<int>(std::trunc(tenths));
    // Only a negative height brings k to zero or below, and this return prevents a division by
    // zero. A height of 0 gives k = 5 and one pixel; 300 gives k = 58 and 3000 / 58 = 51.
    if (k <= 0)
        return kListDefaultRowHeight;
    return std::max(1, clientHeight * 10 / k);
}

std::uint32_t listRowBackground(int row) { return row % 2 != 0 ? 0x201800u : 0x302000u; }

int listPreselectedRow(int index, int itemCount) { return index >= 0 && index < itemCount ? index : -1; }

int listGridRows(int itemCount) { return std::max(1, itemCount); }

ListChoice listChoice(const std::vector<std::string>& items, int selectedRow)
{
    if (selectedRow < 0 || selectedRow >= static_cast<int>(items.size()))
        return {};
    return {selectedRow, items[static_cast<std::size_t>(selectedRow)]};
}

} // namespace monitor
