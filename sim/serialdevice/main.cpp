// serialdevice_sim: the Jom2780 measuring device on a pseudo-terminal.
#include "sim/common/StopSignals.h"
#include "sim/serialdevice/SerialDeviceSim.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <unistd.h>

namespace {

constexpr const char* kUsage =
    "usage: serialdevice_sim [--link PATH] [--set PARAMETER=NUMBER]... [--reply-bytes N] [--unpaced]\n";

// Accepts the text only when strtoll consumes all of it: "12x" leaves end on the x, and an empty
// text fails on *text. errno is cleared first because strtoll sets it on overflow but never resets
// it.
bool parseNumber(const char* text, long long& out)
{
    char* end = nullptr;
    errno = 0;
    out = std::strtoll(text, &end, 10);
    return *text && *end == '\0' && errno == 0;
}

// Splits at the first '=', so "101=-50" stores -50 under parameter 101. Naming a parameter again
// overwrites its earlier number.
bool parseSet(const char* text, sim::serialdevice::DeviceOptions& options)
{
    const char* equals = std::strchr(text, '=');
    if (!equals)
        return false;
    long long parameter = 0;
    long long number = 0;
    // The range is checked before the cast to 16 bits; otherwise 65536 would wrap round to
    // parameter 0.
    if (!parseNumber(std::string(text, equals).c_str(), parameter) || parameter < 0 || parameter > 0xFFFF ||
        !parseNumber(equals + 1, number))
        return false;
    options.fixed[static_cast<std::uint16_t>(parameter)] = number;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    sim::serialdevice::DeviceOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        long long bytes = 0;
        if (arg == "--link" && hasValue) {
            options.linkPath = argv[++i];
        } else if (arg == "--set" && hasValue && parseSet(argv[i + 1], options)) {
            // The value was parsed in the condition through argv[i + 1], so i moves past it only
            // once it is accepted. A bad value falls through to the usage text.
            ++i;
        } else if (arg == "--reply-bytes" && hasValue && parseNumber(argv[i + 1], bytes) && bytes >= 0 &&
                   bytes <= 4096) {
            options.replyBytes = static_cast<std::size_t>(bytes);
            ++i;
        } else if (arg == "--unpaced") {
            options.paced = false;
        } else {
            std::fputs(kUsage, stderr);
            return arg == "--help" ? 0 : 2;
        }
    }

    const int stopFd = sim::takeStopSignalsAsInput();
    try {
        sim::serialdevice::SerialDeviceSim device(options);
        std::printf("READY %s\n", device.slavePath().c_str());
        // Output to a pipe is buffered in blocks, so without the flush a parent waiting for READY
        // and the path would see nothing while the device serves.
        std::fflush(stdout);
        device.serve(stopFd);
        std::printf("REPLIES %llu IGNORED %llu\n", static_cast<unsigned long long>(device.replies()),
                    static_cast<unsigned long long>(device.ignoredBytes()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "serialdevice_sim: %s\n", e.what());
        return 1;
    }
    ::close(stopFd);
    return 0;
}
