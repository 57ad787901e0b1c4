#include "monitor/MonitorStartup.h"

#include "monitor/Formmain.h"
#include "monitor/MonitorApplication.h"
#include "platform/drives/DriveWatcher.h"
#include "platform/gdiplus/Gdiplusext.h"
#include "platform/sync/QuitOnSignal.h"
#include "platform/system/HostSystem.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QTimer>

#include <cstdio>

namespace monitor {

namespace {

struct Options {
    QString ini;
    QString page;
    QString screenshot;
    int screenshotAfterMs = 8000;
};

Options parseOptions(const QCoreApplication& app)
{
    QCommandLineParser parser;
    const QCommandLineOption ini("ini", "The program's INI file.", "path");
    const QCommandLineOption page("page", "Page shown after start-up.", "caption");
    const QCommandLineOption shot("screenshot", "Write a PNG of the window.", "path");
    const QCommandLineOption shotAfter("screenshot-after", "Milliseconds before the screenshot.", "ms", "8000");
    parser.addOptions({ini, page, shot, shotAfter});
    parser.process(app);
    Options o;
    o.ini = parser.value(ini);
    o.page = parser.value(page);
    o.screenshot = parser.value(shot);
    bool ok = false;
    const int ms = parser.value(shotAfter).toInt(&ok);
    if (ok && ms >= 0)
        o.screenshotAfterMs = ms;
    return o;
}

} // namespace

int runMonitor(int argc, char** argv)
{
    gdiplus::GdiplusInit();
    int rc = 0;
    {
        MonitorApplication app(argc, argv);
        const Options options = parseOptions(app);
        const std::string programPath =
            options.ini.isEmpty() ? QCoreApplication::applicationFilePath().toStdString() : options.ini.toStdString();
        // Offscreen nobody could close the box: the start-up error goes to the error stream instead.
        TfrmMain::ErrorBox errorBox;
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            errorBox = [](const QString& caption, const QString& text) {
                std::fprintf(stderr, "%s: %s\n", caption.toLocal8Bit().constData(), text.toLocal8Bit().constData());
            };
        platform::HostSystem system;
        platform::DriveWatcher drives;
        TfrmMain frmMain(monitorFilesFor(programPath), {system, drives}, errorBox);
        if (!frmMain.Terminated()) {
            platform::quitOnTerminationSignals();
            if (!options.page.isEmpty())
                frmMain.ShowPage(options.page);
            frmMain.show();
            if (!options.screenshot.isEmpty()) {
                QTimer::singleShot(options.screenshotAfterMs, &frmMain, [&frmMain, path = options.screenshot] {
                    const bool saved = frmMain.grab().save(path, "PNG");
                    std::fprintf(saved ? stdout : stderr, "%s %s\n", saved ? "screenshot" : "screenshot failed:",
                                 path.toLocal8Bit().constData());
                    std::fflush(saved ? stdout : stderr);
                });
            }
            rc = app.exec();
        }
    }
    gdiplus::GdiplusDone();
    return rc;
}

} // namespace monitor
