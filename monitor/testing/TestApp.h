// The one application object of a test program, made on first use (offscreen unless told
// otherwise); the main window's tests make it the monitor's own application object.
#pragma once

#include "testsupport/EventWait.h"

#include <QApplication>

namespace monitor::test {

// Every test of one program asks for the same App: a second application object is an error.
template <class App = QApplication>
App& testApp()
{
    static int argc = 1;
    static char name[] = "monitor_test";
    static char* argv[] = {name, nullptr};
    // Kept to the end of the process: destroying it after main() would outlive Qt's own statics.
    static App* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return new App(argc, argv);
    }();
    return *app;
}

using testsupport::waitFor;

} // namespace monitor::test
