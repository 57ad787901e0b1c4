// The program's start-up and end: the painting layer, the application, the operating system
// services, the main form.
#pragma once

namespace monitor {

// Options: --ini PATH (the program's INI file, in place of the one beside the program; the
// operator settings file is the same path with .cfg), --page CAPTION (the page shown after
// start-up), --screenshot PATH (after --screenshot-after milliseconds, default 8000, write a
// PNG of the window and keep running).
int runMonitor(int argc, char** argv);

} // namespace monitor
