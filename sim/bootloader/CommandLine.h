// The command line of the bootloader_sim program; tests that serve the loader in process read their
// options through it too.
#pragma once
#include "sim/bootloader/LoaderModel.h"

#include <optional>
#include <string>
#include <vector>

namespace sim::bootloader {

struct SimOptions {
    LoaderOptions loader;
    std::string linkPath;
    std::string transcriptPath;
};

struct ParsedCommandLine {
    std::optional<SimOptions> options; // none: show `message` (usage or the error) and end
    std::string message;
    bool error = false;
};

ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments);

} // namespace sim::bootloader
