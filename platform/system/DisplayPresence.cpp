/*
 * Reads three environment variables and the argument list to tell whether Qt has a platform to
 * start on, and otherwise writes QT_QPA_PLATFORM. Qt reads that variable while the application
 * object is constructed, so the fallback works only before that.
 */
#include "platform/system/DisplayPresence.h"

#include <cstdlib>
#include <string_view>

namespace platform {

namespace {

bool isSet(const char* name)
{
    const char* value = std::getenv(name);
    // A variable set to the empty string counts as not set.
    return value && *value;
}

bool namesPlatform(int argc, const char* const* argv)
{
    // Starts past the program's own name and stops one short of the end, so that the option counts
    // only with a value after it: {"program", "-platform"} has argc 2 and the loop body never
    // runs.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string_view(argv[i]) == "-platform" || std::string_view(argv[i]) == "--platform")
            return true;
    return false;
}

} // namespace

bool DisplayAvailable(int argc, const char* const* argv)
{
    return isSet("QT_QPA_PLATFORM") || isSet("DISPLAY") || isSet("WAYLAND_DISPLAY") || namesPlatform(argc, argv);
}

bool RunOffscreenWithoutDisplay(int argc, const char* const* argv)
{
    if (DisplayAvailable(argc, argv))
        return false;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return true;
}

} // namespace platform
