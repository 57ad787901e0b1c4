// Whether a window is laid out for a person to read: every visible control inside its parent (and a
// frame's controls below its title), no two visible controls of one parent over each other, and every
// caption whole in its control's own font.
#pragma once
#include <string>
#include <vector>

class QWidget;

namespace plclink::test {

// The faults of the window as it is shown now, one text each naming the controls; none when its
// layout is right. Qt's own composite controls (grids, lists, boxes, menu bars) are taken as one
// control each: their inner parts are Qt's. A status bar's fields are checked like any others; a
// control placed over a field's empty frame lies there by design.
std::vector<std::string> LayoutFaults(const QWidget& window);

} // namespace plclink::test
