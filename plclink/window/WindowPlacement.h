// Where a dialog or a tool window opens: centred over the window that opened it, or on the screen.
#pragma once

class QRect;
class QWidget;

namespace plclink {

// At its present size: a window laid out by its contents is sized before it is placed.
void CentreOn(QWidget& window, const QRect& area);
// Over the owner's whole window, frame included; left where it is without an owner.
void CentreOnOwner(QWidget& window, const QWidget* owner);
// The centre of the screen the window is on.
void CentreOnScreen(QWidget& window);

} // namespace plclink
