// The controller's side of the Target-Id exchange: the answer that proves its target id for the
// challenge it receives, under the four byte constants both sides hold. Intel byte order.
#pragma once
#include "sim/controller/services/WireBytes.h"

#include <array>
#include <cstdint>
#include <span>

namespace sim::controller {

// The 4 answer bytes for the 4 challenge bytes as they came in the request.
Bytes targetIdAnswer(std::uint32_t targetId, std::span<const std::uint8_t, 4> challenge,
                     const std::array<std::uint8_t, 4>& constants);

} // namespace sim::controller
