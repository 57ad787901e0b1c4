/*
 * Centres a window, title bar and borders included, on a given area, its owner's window or its
 * screen.
 */
#include "plclink/window/WindowPlacement.h"

#include <QRect>
#include <QScreen>
#include <QWidget>

namespace plclink {

void CentreOn(QWidget& window, const QRect& area)
{
    QRect frame = window.frameGeometry();
    frame.moveCenter(area.center());
    // move() sets the frame's corner, so the frame's rectangle is the one centred.
    window.move(frame.topLeft());
}

void CentreOnOwner(QWidget& window, const QWidget* owner)
{
    if (owner)
        CentreOn(window, owner->window()->frameGeometry());
}

void CentreOnScreen(QWidget& window)
{
    if (const QScreen* screen = window.screen())
        CentreOn(window, screen->availableGeometry());
}

} // namespace plclink
