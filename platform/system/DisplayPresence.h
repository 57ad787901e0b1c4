// Whether a Qt program has a display to open its windows on. Without one, and without a platform
// named in QT_QPA_PLATFORM, the application object aborts the process before main can say why.
#pragma once

namespace platform {

// A platform is named (QT_QPA_PLATFORM, or the toolkit's own -platform among the program's
// arguments), or an X or a Wayland display is set.
bool DisplayAvailable(int argc, const char* const* argv);

// Names the offscreen platform when no display is available, for a program whose work needs no
// window. True when it did.
bool RunOffscreenWithoutDisplay(int argc, const char* const* argv);

} // namespace platform
