/*
 * Turns a cell and a measured text size into the text's top-left corner; text taller than its cell
 * starts above it, unclipped.
 */
#include "monitor/core/grid/CellTextLayout.h"

namespace monitor {

CellPoint cellTextOrigin(const CellRect& cell, int textWidth, int textHeight, int alignment)
{
    int x = 0;
    if (alignment == 0)
        x = cell.left + 4;
    else if (alignment == 1)
        x = cell.left + (cell.width - textWidth) / 2;
    else
        x = cell.left + cell.width - textWidth - 16;
    return {x, cell.top + (cell.height - textHeight) / 2};
}

} // namespace monitor
