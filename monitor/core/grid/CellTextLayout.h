// Where a text goes in a grid cell: left, centred or right with a margin, vertically centred.
#pragma once

namespace monitor {

struct CellRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

struct CellPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const CellPoint&, const CellPoint&) = default;
};

// Alignment 0 left (4 px in), 1 centred, anything else right (16 px margin). Halves round toward zero.
CellPoint cellTextOrigin(const CellRect& cell, int textWidth, int textHeight, int alignment);

} // namespace monitor
