// What the screen shows over the main form: the form with the program's windows open above it
// (message boxes, dialogs, the unlock button), for --screenshot.
#pragma once

#include <QImage>

class QWidget;

namespace monitor {

// From the screen where the platform lets us read it; where it gives no picture or only a window's
// own (offscreen), the main form with each visible window of the program painted over it where it
// stands, the modal one last.
QImage screenPicture(QWidget& mainForm);

} // namespace monitor
