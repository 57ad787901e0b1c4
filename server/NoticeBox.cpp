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
    if (!OnScreen()) {
        std::fprintf(stderr, "QelServer: %s\n", text.toUtf8().constData());
        return;
    }
    QMessageBox box(icon, caption, text, QMessageBox::Ok);
    box.exec();
}

} // namespace server
