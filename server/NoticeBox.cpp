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
    if (!OnScreen())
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

void ShowLoaderNotice(const std::string& text, const std::string& caption)
{
    ShowServerMessage(QMessageBox::Critical, QString::fromStdString(caption), QString::fromStdString(text));
}

} // namespace server
