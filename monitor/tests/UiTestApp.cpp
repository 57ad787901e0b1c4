// The window tests run under the monitor's own application object.
#include "monitor/MonitorApplication.h"
#include "monitor/tests/TestApp.h"

namespace monitor::test {

QApplication& testApp()
{
    static int argc = 1;
    static char name[] = "monitor_ui_test";
    static char* argv[] = {name, nullptr};
    // Kept to the end of the process: destroying it after main() would outlive Qt's own statics.
    static MonitorApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return new MonitorApplication(argc, argv);
    }();
    return *app;
}

} // namespace monitor::test
