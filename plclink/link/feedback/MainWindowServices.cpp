#include "plclink/link/feedback/MainWindowServices.h"

namespace plclink {

namespace {
MainWindowServices* s_window = nullptr;
}

void SetMainWindow(MainWindowServices* window) { s_window = window; }
WindowEventLoop* MainEventLoop() { return s_window; }
WindowStatusBar* MainStatusBar() { return s_window; }
WindowControls* MainControls() { return s_window; }
WindowDialogs* MainDialogs() { return s_window; }

} // namespace plclink
