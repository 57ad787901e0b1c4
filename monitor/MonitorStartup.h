// The program's start-up and end: the painting layer, the application, the operating system
// services, the main form.
#pragma once

namespace monitor {

// The options are in MonitorOptions. Exit codes: 0 after "Выход" or a termination signal and
// after --help; 1 for a missing INI file or data model, a model without parameters, an unknown page,
// a bad option, a screenshot that could not be written or an instance lock that cannot be made;
// 2 while another monitor runs on the same INI file.
int runMonitor(int argc, char** argv);

} // namespace monitor
