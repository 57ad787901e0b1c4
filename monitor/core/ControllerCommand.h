// Commands to the controller: values of the command word, each sent as every command is.
#pragma once

#include <cstdint>

namespace qel {
class TQelManager;
}

namespace monitor {

inline constexpr std::uint32_t kCommandObject = 60;

// Queues one value of the command word: twice, 100 ms apart.
void queueControllerCommand(qel::TQelManager& manager, std::uint32_t code);

} // namespace monitor
