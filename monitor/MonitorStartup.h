// The program's start-up and end: the painting layer, the application, the operating system
// services, the main form.
#pragma once

namespace monitor {

// The options are in MonitorOptions. Exit codes: 0 after "Выход" or a termination signal and
// after --help; 1 for a missing INI file, an unknown page, a bad option or a screenshot that could
// not be written.
int runMonitor(int argc, char** argv);

} // namespace monitor
