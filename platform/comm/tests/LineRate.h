#pragma once
#include <cstdint>

namespace commtest {
// The output bit rate of an open line as the kernel holds it; 0 when it cannot be read.
std::uint32_t lineRate(int fd);
} // namespace commtest
