// The list dialog apart from its widgets: the height of its rows, their colours, the row a
// caller's index preselects, what OK gives, and the timing of the held arrow buttons.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace monitor {

inline constexpr int kListDefaultRowHeight = 56;
// A held arrow moves one row at once, a second after this long, then one every repeat period.
inline constexpr int kListFirstRepeatMs = 1000;
inline constexpr int kListRepeatMs = 100;

// Rows of about the default height that fill the grid's client height in tenths: for 432
// pixels, 82 tenths and rows of 52. Never below one pixel.
int listRowHeight(int clientHeight);

// TColor of row r's background: the selected look is drawn over it.
std::uint32_t listRowBackground(int row);
inline constexpr std::uint32_t kListSelectedColor = 0x80FF00;

// The row a caller's index preselects: -1 (none) for an index outside the items.
int listPreselectedRow(int index, int itemCount);

// The grid shows one row per item, and one empty row for an empty list.
int listGridRows(int itemCount);

struct ListChoice {
    int index = -1;   // -1 when no item was chosen
    std::string text; // empty when no item was chosen
    friend bool operator==(const ListChoice&, const ListChoice&) = default;
};

// OK with the grid's selected row (-1: none).
ListChoice listChoice(const std::vector<std::string>& items, int selectedRow);

} // namespace monitor
