/*
 * Reads the main form's rectangle from the screen first, and assembles the picture from the
 * program's own widgets when the platform is offscreen, has no screen or returns a null pixmap.
 */
#include "monitor/ScreenPicture.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace monitor {

namespace {

QImage composed(QWidget& mainForm)
{
    QImage picture = mainForm.grab().toImage();
    QPainter painter(&picture);
    // Top-level positions are in screen coordinates, so the form's corner is subtracted: a dialog
    // at (300, 200) over a form at (100, 50) is painted at (200, 150).
    const QPoint origin = mainForm.geometry().topLeft();
    QWidget* modal = QApplication::activeModalWidget();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != &mainForm && w != modal && w->isVisible())
            painter.drawPixmap(w->geometry().topLeft() - origin, w->grab());
    if (modal && modal != &mainForm)
        painter.drawPixmap(modal->geometry().topLeft() - origin, modal->grab());
    return picture;
}

} // namespace

QImage screenPicture(QWidget& mainForm)
{
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        if (QScreen* screen = mainForm.screen()) {
            const QRect place = mainForm.geometry();
            const QPixmap shown = screen->grabWindow(0, place.x(), place.y(), place.width(), place.height());
            if (!shown.isNull())
                return shown.toImage();
        }
    return composed(mainForm);
}

} // namespace monitor
