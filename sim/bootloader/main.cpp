// bootloader_sim: the processor's bootstrap loader and its flash programmer on a pseudo-terminal.
#include "sim/bootloader/BootloaderSim.h"
#include "sim/common/StopSignals.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <string>
#include <unistd.h>

namespace {

using sim::bootloader::Fault;

// The text is kept by hand: its --fail names have to match the keys in parseFault, and its options
// the branches in main.
constexpr const char* kUsage =
    "usage: bootloader_sim [--link PATH] [--transcript FILE] [--selection-blocks FILE] [--ident HEX]\n"
    "                      [--noise-before-ident] [--lower-case-checksum] [--programmer-loaded] [--monitor-result HEX]\n"
    "                      [--fail identify|handshake|loader-line|erase|program|flash-line|crc]\n";

// Reads two hex digits per byte: "C5" gives the one byte 0xC5, while "C5D" fails on its odd length
// before out is touched. Empty text succeeds and leaves out empty. A bad pair returns false with
// the bytes before it already in out, so out counts only after true.
bool parseHexBytes(const std::string& text, sim::bootloader::Bytes& out)
{
    if (text.size() % 2 != 0)
        return false;
    out.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        char* end = nullptr;
        const std::string pair = text.substr(i, 2);
        const unsigned long value = std::strtoul(pair.c_str(), &end, 16);
        // strtoul stops at the first character that is no hex digit, so an end short of the pair's
        // terminator means a bad digit: for "1G" it points at the G.
        if (*end != '\0')
            return false;
        out.push_back(static_cast<std::uint8_t>(value));
    }
    return true;
}

// Leaves fault as it was when the name is unknown. None has no name here: it is what stays when
// --fail is not given.
bool parseFault(const std::string& text, Fault& fault)
{
    static const std::map<std::string, Fault> kFaults = {{"identify", Fault::Identify},
                                                         {"handshake", Fault::Handshake},
                                                         {"loader-line", Fault::LoaderLine},
                                                         {"erase", Fault::Erase},
                                                         {"program", Fault::Program},
                                                         {"flash-line", Fault::FlashLine},
                                                         {"crc", Fault::Crc}};
    const auto found = kFaults.find(text);
    if (found == kFaults.end())
        return false;
    fault = found->second;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    sim::bootloader::LoaderOptions options;
    std::string linkPath;
    std::string transcriptPath;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            const bool hasValue = i + 1 < argc;
            sim::bootloader::Bytes ident;
            if (arg == "--link" && hasValue) {
                linkPath = argv[++i];
            } else if (arg == "--transcript" && hasValue) {
                transcriptPath = argv[++i];
            } else if (arg == "--selection-blocks" && hasValue) {
                options.selectionBlocks = sim::bootloader::readSelectionBlocks(argv[++i]);
            } else if (arg == "--ident" && hasValue && parseHexBytes(argv[i + 1], ident) && ident.size() == 1) {
                options.identByte = ident.front();
                ++i;
            } else if (arg == "--noise-before-ident") {
                options.noiseBeforeIdent = true;
            } else if (arg == "--programmer-loaded") {
                options.programmerLoaded = true;
            } else if (arg == "--lower-case-checksum") {
                options.lowerCaseChecksum = true;
                // NOLINTNEXTLINE(bugprone-branch-clone): the next options parse different values, then skip them
            } else if (arg == "--monitor-result" && hasValue && parseHexBytes(argv[i + 1], options.monitorResult)) {
                ++i;
            } else if (arg == "--fail" && hasValue && parseFault(argv[i + 1], options.fault)) {
                ++i;
            } else {
                std::fputs(kUsage, stderr);
                return arg == "--help" ? 0 : 2;
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bootloader_sim: %s\n", e.what());
        return 2;
    }

    // Comes before the loader makes its link and before READY is printed: a SIGTERM from here on
    // waits as input instead of ending the process with the link left behind.
    const int stopFd = sim::takeStopSignalsAsInput();
    try {
        sim::bootloader::BootloaderSim loader(options, linkPath, transcriptPath);
        std::printf("READY %s\n", loader.slavePath().c_str());
        // stdout is block-buffered when it is a pipe, and serve may run for long; without the
        // flush a parent process would keep waiting for the READY line.
        std::fflush(stdout);
        loader.serve(stopFd);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bootloader_sim: %s\n", e.what());
        return 1;
    }
    ::close(stopFd);
    return 0;
}
