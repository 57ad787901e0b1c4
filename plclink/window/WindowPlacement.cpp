#include "plclink/window/WindowPlacement.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace plclink {

void CentreOn(QWidget& window, const QRect& area)
{
    window.adjustSize();
    QRect frame = window.frameGeometry();
    frame.moveCenter(area.center());
    window.move(frame.topLeft());
}

void CentreOnOwner(QWidget& window, const QWidget* owner)
{
    if (owner)
        CentreOn(window, owner->window()->frameGeometry());
}

void CentreOnScreen(QWidget& window)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        CentreOn(window, screen->availableGeometry());
}

} // namespace plclink
