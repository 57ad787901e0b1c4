#include "server/NoticeBox.h"

#include <QGuiApplication>

#include <cstdio>

namespace server {

bool OnScreen()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

void ShowServerMessage(QMessageBox::Icon icon, const QString& caption, const QString& text)
{
    // Also at a screen: a log of the session keeps what the box showed.
    std::fprintf(stderr, "QelServer: %s\n", text.toUtf8().constData());
    if (!OnScreen())
        return;
    QMessageBox box(icon, caption, text, QMessageBox::Ok);
    box.exec();
}

} // namespace server
