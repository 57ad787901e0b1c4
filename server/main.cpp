// QelServer: serves the values of the machine's buses to the monitors over TCP.
// --show opens the window at start-up as the tray's "Открыть" does, for a desktop without a tray.
// Exit codes: 0 after "Выход", a termination signal (also one while a box is open) or --help, 1
// without an INI file it can read, with a [SERVER] PORT that holds no port number, without a window
// where it cannot listen on [SERVER] ADDR and PORT, or with a bad option, 2 when another QelServer
// runs on the same port.
#include "platform/can/CanBus.h"
#include "platform/sync/QuitOnSignal.h"
#include "platform/system/DisplayPresence.h"
#include "server/Formmain.h"
#include "server/NoticeBox.h"
#include "server/ServerConfig.h"
#include "server/ServerOptions.h"

#include <QApplication>
#include <QLoggingCategory>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    // Before the application object, which cannot start without a display.
    const server::ParsedServerOptions options = server::parseServerOptions(QStringList(argv, argv + argc));
    switch (options.outcome) {
    case server::ParsedServerOptions::Outcome::Help:
        std::fputs(server::serverHelpText().toLocal8Bit().constData(), stdout);
        return 0;
    case server::ParsedServerOptions::Outcome::Error:
        std::fprintf(stderr, "QelServer: %s (--help lists the options)\n", options.error.toLocal8Bit().constData());
        return 1;
    case server::ParsedServerOptions::Outcome::Run: break;
    }
    // Without TZ the C library looks at /etc/localtime again at every local time conversion, and
    // the bus plugin makes one per frame; the zone itself stays the same.
    ::setenv("TZ", ":/etc/localtime", 0);
    // Serving needs no window: without a display the server runs on, with neither tray nor window.
    platform::RunOffscreenWithoutDisplay(argc, argv);
    QApplication app(argc, argv);
    // The services read the buses in windows of 100 ms: a few milliseconds more on each frame
    // cost nothing, and the bus thread wakes for rounds of all buses' frames instead of each.
    platform::can::CanBus::setEventBatching(std::chrono::milliseconds(5));
    QApplication::setQuitOnLastWindowClosed(false);
    QLoggingCategory::setFilterRules(QStringLiteral("qt.canbus*=false"));
    const std::string iniPath = server::ProgramIniPath(QCoreApplication::applicationFilePath().toStdString());
    // A signal takes the way of "Выход": a bare end of the loop is refused by a shown window,
    // which only hides when it is closed. One during the start, while a box waits for a click,
    // ends every loop and then the program, as cleanly.
    server::TfrmMain* started = nullptr;
    bool signalled = false;
    platform::onTerminationSignals([&] {
        signalled = true;
        if (started)
            started->aExit->trigger();
        else
            QCoreApplication::exit(0);
    });
    server::TfrmMain form(iniPath);
    switch (form.StartResult()) {
    case server::InstanceCheck::Result::AlreadyRunning: return 2;
    case server::InstanceCheck::Result::NoIniFile:
    case server::InstanceCheck::Result::NoPort:
    case server::InstanceCheck::Result::LockFailed: return 1;
    case server::InstanceCheck::Result::Started: break;
    }
    if (signalled)
        return 0;
    // A server that listens nowhere serves nobody: without a window, where "Стоп" and "Старт" could
    // try again, it ends as a start without a port does.
    if (!form.Engine().ListenError().empty() && !server::OnScreen())
        return 1;
    if (options.show)
        form.aShowMainForm->trigger();
    started = &form;
    return QApplication::exec();
}
