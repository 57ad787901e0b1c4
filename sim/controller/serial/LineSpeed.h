// The bit rate a terminal's other side has set, as a number (also rates without a B constant).
#pragma once
#include <cstdint>

namespace sim::controller {

// 0 when the rate cannot be read.
std::uint32_t terminalSpeed(int fd);

} // namespace sim::controller
