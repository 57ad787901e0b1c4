// The command line of the controller_sim program.
#pragma once
#include "sim/controller/services/ControllerModel.h"

#include <map>
#include <string>
#include <vector>

namespace sim::controller {

struct SimOptions {
    ControllerConfig config;
    Faults faults;
    bool serial = false;
    std::string ptyLink;      // symbolic link made to the pseudo-terminal's slave path
    std::string canInterface; // empty: no CAN
    std::string canPlugin;    // empty: CANBUS_PLUGIN, else socketcan
    bool hostHub = false;
    std::size_t applicationBytes = 0;
    std::vector<std::uint32_t> fileFlashChain;
    std::optional<std::size_t> mapLength;
    std::map<std::uint8_t, std::uint16_t> refusals; // service code: the status word that refuses it
};

struct ParsedCommandLine {
    std::optional<SimOptions> options; // none: show `message` (usage or the error) and end
    std::string message;
    bool error = false;
};

ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments);
std::string usageText();

} // namespace sim::controller
