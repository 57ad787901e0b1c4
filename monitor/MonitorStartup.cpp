#include "monitor/MonitorStartup.h"

#include "monitor/Formmain.h"
#include "monitor/MonitorApplication.h"
#include "monitor/MonitorInstance.h"
#include "monitor/ScreenPicture.h"
#include "monitor/core/settings/MonitorOptions.h"
#include "monitor/core/settings/OperatorSettingsFile.h"
#include "monitor/dialogs/Formunlock.h"
#include "monitor/pages/file/Formfile.h"
#include "platform/drives/DriveWatcher.h"
#include "platform/gdiplus/Gdiplusext.h"
#include "platform/sync/QuitOnSignal.h"
#include "platform/system/DisplayPresence.h"
#include "platform/system/HostSystem.h"

#include <QGuiApplication>
#include <QImageWriter>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>

namespace monitor {

namespace {

void printError(const QString& text) { std::fprintf(stderr, "JomMonitor: %s\n", text.toLocal8Bit().constData()); }

int printHelp()
{
    std::fputs(monitorHelpText().toLocal8Bit().constData(), stdout);
    return 0;
}

// A screenshot that could not be written ends the program with 1: a script waiting for it must
// not take the run for a success.
void scheduleScreenshot(TfrmMain& frmMain, const MonitorOptions& options)
{
    QTimer::singleShot(options.screenshotAfterMs, &frmMain, [&frmMain, path = options.screenshot] {
        QImageWriter writer(path, "PNG");
        if (writer.write(screenPicture(frmMain))) {
            std::printf("screenshot %s\n", path.toLocal8Bit().constData());
            std::fflush(stdout);
            return;
        }
        printError(QStringLiteral("screenshot failed: %1: %2").arg(path, writer.errorString()));
        QCoreApplication::exit(1);
    });
}

// A settings file that cannot be read is never written over: the run takes the shipped settings
// from a copy of its own, where the operator's choices hold until it ends. Null when the file
// can be read (or is missing, which the first start makes).
std::unique_ptr<QTemporaryDir> substituteUnreadableSettings(MonitorFiles& files)
{
    const std::optional<std::string> reason = unreadableSettings(files.settingsFile);
    if (!reason)
        return nullptr;
    auto folder = std::make_unique<QTemporaryDir>();
    const std::string copy = folder->filePath(QStringLiteral("JomMonitor.cfg")).toStdString();
    const std::string_view shipped = shippedOperatorSettings();
    std::ofstream out(copy, std::ios::binary);
    out.write(shipped.data(), static_cast<std::streamsize>(shipped.size()));
    out.close();
    printError(QStringLiteral("файл настроек оператора %1 не читается (%2): взяты поставляемые настройки; "
                              "файл не перезаписывается, и выбор оператора действует до конца работы")
                   .arg(QString::fromStdString(files.settingsFile), QString::fromStdString(*reason)));
    if (!folder->isValid() || !out)
        printError(QStringLiteral("поставляемые настройки не записаны в %1: выбор оператора не сохраняется")
                       .arg(QString::fromStdString(copy)));
    files.settingsFile = copy;
    return folder;
}

int runWith(const MonitorOptions& options)
{
    const std::string programPath =
        options.ini.isEmpty() ? QCoreApplication::applicationFilePath().toStdString() : options.ini.toStdString();
    // Offscreen nobody could close the box: the start-up error goes to the error stream alone.
    TfrmMain::ErrorBox errorBox;
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        errorBox = [](const QString&, const QString&) {};
    MonitorFiles files = monitorFilesFor(programPath);
    const MonitorInstance instance = takeMonitorInstance(files.programIni);
    switch (instance.result) {
    case MonitorInstance::Result::AlreadyRunning:
        printError(QStringLiteral("монитор с файлом инициализации %1 уже запущен; этот завершается")
                       .arg(QString::fromStdString(files.programIni)));
        return 2;
    case MonitorInstance::Result::LockFailed:
        printError(QStringLiteral("не удаётся взять блокировку единственного экземпляра %1; монитор завершается")
                       .arg(QString::fromStdString(instance.lockFailure)));
        return 1;
    case MonitorInstance::Result::Started: break;
    }
    const std::unique_ptr<QTemporaryDir> settingsCopy = substituteUnreadableSettings(files);
    platform::HostSystem system;
    platform::DriveWatcher drives;
    // Before the form: a signal that comes while its start-up error box is open closes the box,
    // whose loop no quit of the application's own (not running yet) would end.
    platform::onTerminationSignals([] {
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
        QCoreApplication::quit();
    });
    TfrmMain frmMain(files, {system, drives}, errorBox);
    if (frmMain.Terminated())
        return 1;
    TfrmUnlock frmUnlock(&frmMain, [&frmMain] { return frmMain.qelManager(); });
    frmMain.SetUnlockForm(&frmUnlock);
    if (options.pageGiven) {
        const QStringList captions = frmMain.PageCaptions();
        if (!captions.contains(options.page)) {
            printError(QStringLiteral("no page \"%1\"; the pages: \"%2\"")
                           .arg(options.page, captions.join(QStringLiteral("\", \""))));
            return 1;
        }
        // A guarded page asks for its password over the shown window, as the menu would.
        QTimer::singleShot(0, &frmMain, [&frmMain, page = options.page] { frmMain.ShowPageAsked(page); });
    }
    if (options.record)
        if (auto* filePage = dynamic_cast<TfrmFile*>(frmMain.page(QStringLiteral("Файл"))))
            filePage->RecordFromStart();
    frmMain.show();
    if (!options.screenshot.isEmpty())
        scheduleScreenshot(frmMain, options);
    return QApplication::exec();
}

QStringList argumentsOf(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

} // namespace

int runMonitor(int argc, char** argv)
{
    // Before the application object, which cannot start without a display.
    if (parseMonitorOptions(argumentsOf(argc, argv)).outcome == ParsedOptions::Outcome::Help)
        return printHelp();
    // The operator's screen has nothing to show on: say so instead of the application object's abort.
    if (!platform::DisplayAvailable(argc, argv)) {
        printError(QStringLiteral("no display (DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are unset); "
                                  "QT_QPA_PLATFORM=offscreen runs it without one"));
        return 1;
    }
    gdiplus::GdiplusInit();
    int rc = 0;
    {
        MonitorApplication app(argc, argv);
        const ParsedOptions parsed = parseMonitorOptions(QCoreApplication::arguments());
        switch (parsed.outcome) {
        case ParsedOptions::Outcome::Help: rc = printHelp(); break;
        case ParsedOptions::Outcome::Error:
            printError(parsed.error + QStringLiteral(" (--help lists the options)"));
            rc = 1;
            break;
        case ParsedOptions::Outcome::Run: rc = runWith(parsed.options); break;
        }
    }
    gdiplus::GdiplusDone();
    return rc;
}

} // namespace monitor
