// Waiting for a queued command to leave for the data server: a restart or a "done" must not come
// before the command has gone, or it never reaches the controller.
#pragma once

#include "platform/tick/Tick.h"

#include <functional>

namespace qel {
class TQelManager;
}

namespace monitor {

// Long enough for the link to come back through its close, connect and check steps.
inline constexpr std::uint32_t kCommandDeliveryMs = 4000;

// Runs exchange, processing every event but the operator's in between, until the model no longer
// holds the command and exchange says that all it sent has gone to the operating system; false
// when that did not happen within timeoutMs of clock.
bool awaitCommandSent(const qel::TQelManager& manager, const std::function<bool()>& exchange,
                      const platform::Clock& clock, std::uint32_t timeoutMs = kCommandDeliveryMs);

} // namespace monitor
