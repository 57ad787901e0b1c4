// The pictures of the needle gauge, drawn by the program: a dial with its scale and an upright
// needle. The main page's gauge takes a dial of 542 x 483 and a needle of 52 x 296.
#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QSize>

namespace qel {

struct GaugeScale {
    int minValue = -190;
    int maxValue = 370;
    int minAngle = -140; // degrees, 0 up, clockwise
    int maxAngle = 140;
    int majorStep = 50; // a labelled tick every majorStep units, from the first multiple in range
    int minorStep = 10;
};

// The dial face's rim.
inline const QColor kDialRimColor{0x70, 0x70, 0x70};

// A dark round dial about pivot with ticks and labels inside radius (the trail runs on it); a
// face reaching past the picture's edge is closed along it with its rim.
QImage MakeGaugeDial(QSize size, QPoint pivot, int radius, const GaugeScale& scale);

// An upward needle whose turning point is pivot; the tip is at the top edge.
QImage MakeGaugeNeedle(QSize size, QPoint pivot);

} // namespace qel
