/*
 * Turns the argument list into either filled-in SimOptions or a message to print. parseCommandLine
 * walks the arguments from left to right, peeks at the next one when an option needs a value, and
 * skips it once it is accepted. The two helpers report a malformed value by returning false, which
 * sends the option down to the usage branch. Exceptions, such as those from reading the selection
 * block file, become an error message instead of leaving the function.
 */
#include "sim/bootloader/CommandLine.h"

#include <cstdlib>
#include <exception>
#include <map>

namespace sim::bootloader {

namespace {

constexpr const char* kUsage =
    "usage: bootloader_sim [--link PATH] [--transcript FILE] [--selection-blocks FILE] [--ident HEX]\n"
    "                      [--noise-before-ident] [--lower-case-checksum] [--programmer-loaded] [--monitor-result HEX]\n"
    "                      [--fail identify|handshake|loader-line|erase|program|flash-line|crc]\n";

// Takes two digits per byte without separators, so "0D0A" gives 0D and 0A. Empty text succeeds
// with no bytes; after a bad pair, `out` still holds the pairs before it.
bool parseHexBytes(const std::string& text, Bytes& out)
{
    if (text.size() % 2 != 0)
        return false;
    out.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        char* end = nullptr;
        const std::string pair = text.substr(i, 2);
        const unsigned long value = std::strtoul(pair.c_str(), &end, 16);
        // strtoul stops at the first character it cannot use: for "4G" `end` points at the G, not
        // at the terminator.
        if (*end != '\0')
            return false;
        out.push_back(static_cast<std::uint8_t>(value));
    }
    return true;
}

// Writes `fault` only on a match. The names must stay in step with the --fail list in kUsage.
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

ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments)
{
    SimOptions sim;
    LoaderOptions& options = sim.loader;
    try {
        for (std::size_t i = 0; i < arguments.size(); ++i) {
            const std::string& arg = arguments[i];
            // Guards each look at i + 1; a value option in last place matches no branch and ends
            // in the usage text.
            const bool hasValue = i + 1 < arguments.size();
            Bytes ident;
            if (arg == "--link" && hasValue) {
                sim.linkPath = arguments[++i];
            } else if (arg == "--transcript" && hasValue) {
                sim.transcriptPath = arguments[++i];
            } else if (arg == "--selection-blocks" && hasValue) {
                options.selectionBlocks = readSelectionBlocks(arguments[++i]);
            } else if (arg == "--ident" && hasValue && parseHexBytes(arguments[i + 1], ident) && ident.size() == 1) {
                options.identByte = ident.front();
                ++i;
            } else if (arg == "--noise-before-ident") {
                options.noiseBeforeIdent = true;
            } else if (arg == "--programmer-loaded") {
                options.programmerLoaded = true;
            } else if (arg == "--lower-case-checksum") {
                options.lowerCaseChecksum = true;
            } else if ((arg == "--monitor-result" && hasValue &&
                        parseHexBytes(arguments[i + 1], options.monitorResult)) ||
                       (arg == "--fail" && hasValue && parseFault(arguments[i + 1], options.fault))) {
                ++i; // past the option's value
            } else {
                // --help lands here as well, but with the error flag false.
                return {std::nullopt, kUsage, arg != "--help"};
            }
        }
    } catch (const std::exception& e) {
        return {std::nullopt, std::string("bootloader_sim: ") + e.what() + "\n", true};
    }
    return {sim, "", false};
}

} // namespace sim::bootloader
