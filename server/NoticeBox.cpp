#include "server/NoticeBox.h"

#include <QGuiApplication>

#include <cstdio>

namespace server {

bool OnScreen()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

void TellOnStandardError(const std::string& line) { std::fprintf(stderr, "QelServer: %s\n", line.c_str()); }

void ShowServerBox(QMessageBox::Icon icon, const QString& caption, const QString& text)
{
    // Once the program ends (a signal or "Выход" ended every loop, a box's too), no box opens a
    // loop of its own that would wait for a click.
    static bool ending = false;
    static const QMetaObject::Connection watch =
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { ending = true; });
    if (!OnScreen() || ending)
        return;
    QMessageBox box(icon, caption, text, QMessageBox::Ok);
    box.exec();
}

void ShowServerMessage(QMessageBox::Icon icon, const QString& caption, const QString& text)
{
    // Told first: the box may wait for a click that never comes.
    TellOnStandardError(text.toStdString());
    ShowServerBox(icon, caption, text);
}

} // namespace server
