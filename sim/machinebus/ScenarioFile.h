// A scenario file: the channels the simulator plays, one INI section each, [CHANNEL_1] upwards
// to the first missing one, with the keys of ChannelText (read in Windows-1251).
#pragma once

#include "sim/machinebus/MachineChannels.h"

#include <string>
#include <vector>

namespace sim {

struct Scenario {
    std::vector<Channel> channels;
    std::string error; // one line naming the file and the section at fault; empty when read
};

Scenario readScenario(const std::string& path);

} // namespace sim
