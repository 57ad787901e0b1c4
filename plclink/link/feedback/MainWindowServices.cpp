#include "plclink/link/feedback/MainWindowServices.h"

namespace plclink {

namespace {
MainWindowServices* s_window = nullptr;
}

void SetMainWindow(MainWindowServices* window) { s_window = window; }
MainWindowServices* MainWindow() { return s_window; }

} // namespace plclink
