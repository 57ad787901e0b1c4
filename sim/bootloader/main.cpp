// bootloader_sim: the processor's bootstrap loader and its flash programmer on a pseudo-terminal.
#include "sim/bootloader/BootloaderSim.h"
#include "sim/bootloader/CommandLine.h"
#include "sim/common/StopSignals.h"

#include <cstdio>
#include <exception>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv)
{
    const sim::bootloader::ParsedCommandLine parsed =
        sim::bootloader::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.options) {
        std::fputs(parsed.message.c_str(), stderr);
        return parsed.error ? 2 : 0;
    }
    const sim::bootloader::SimOptions& o = *parsed.options;

    const int stopFd = sim::takeStopSignalsAsInput();
    try {
        sim::bootloader::BootloaderSim loader(o.loader, o.linkPath, o.transcriptPath);
        std::printf("READY %s\n", loader.slavePath().c_str());
        std::fflush(stdout);
        loader.serve(stopFd);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bootloader_sim: %s\n", e.what());
        return 1;
    }
    ::close(stopFd);
    return 0;
}
