// Bit rates that have no B constant (28800 and the like), set through the kernel's termios2.
#pragma once

#include <cstdint>

namespace platform {

// Sets both directions of the open line fd to baud; false when the driver refuses.
bool setCustomRate(int fd, std::uint32_t baud);

} // namespace platform
