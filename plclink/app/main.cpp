#include "platform/sync/NamedMutex.h"
#include "platform/sync/QuitOnSignal.h"
#include "platform/system/DisplayPresence.h"
#include "plclink/app/commands/CommandUsage.h"
#include "plclink/app/frmMain.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/lifecycle/UserLocale.h"
#include "plclink/link/context/SerialPorts.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr char kInstanceLockName[] = "PlcLink";

} // namespace

int main(int argc, char* argv[])
{
    const std::vector<std::string> given(argv + std::min(argc, 1), argv + argc);
    if (plclink::AsksForUsage(given)) {
        std::fputs(plclink::CommandLineUsage().c_str(), stdout);
        return 0;
    }
    if (plclink::AsksForVersion(given)) {
        std::fputs(("PlcLink " + plclink::ProgramVersion() + "\n").c_str(), stdout);
        return 0;
    }
    // A second instance does nothing, so a script must learn that nothing ran, and why.
    std::string lockFailure;
    const auto instance = platform::NamedMutex::tryAcquire(kInstanceLockName, &lockFailure);
    if (!instance) {
        if (lockFailure.empty())
            std::fputs("PlcLink: another instance is running; this one ends without doing anything\n", stderr);
        else
            std::fprintf(stderr,
                         "PlcLink: cannot take the one-instance lock %s; this one ends without doing anything\n",
                         lockFailure.c_str());
        return 1;
    }
    // Without a display the program still runs its command line.
    platform::RunOffscreenWithoutDisplay(argc, argv);
    plclink::InstallUserLocale();
    QApplication application(argc, argv);
    // The bytes as given, of the arguments Qt left: a file name need not be UTF-8, and through a
    // QString its other bytes would name another file.
    const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
    // The serial ports are the program's: the link works on them, the window only connects its events.
    plclink::SerialPorts ports;
    plclink::UseSerialPorts(&ports);
    frmMain window(ports);
    // A termination signal ends the operation under way as its cancel does and then the program, as
    // the window's close does: a busy window closes once the operation has ended.
    platform::onTerminationSignal([&window](int signal) {
        plclink::StopBySignal(signal);
        window.close();
    });
    std::optional<int> exitCode = window.Load(arguments);
    if (!exitCode && !plclink::ProgramStopSignal()) {
        window.show();
        exitCode = QApplication::exec();
    }
    if (const int signal = plclink::ProgramStopSignal(); signal && *exitCode != 128 + signal) {
        std::fputs(("PlcLink: " + plclink::InterruptedText() + "\n").c_str(), stderr);
        return 128 + signal;
    }
    return exitCode.value_or(0);
}
