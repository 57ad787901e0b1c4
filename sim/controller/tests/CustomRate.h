// Sets a terminal to a bit rate that has no B constant (28800), as a PC side must for the login scan.
#pragma once
#include <cstdint>

namespace sim::controller::testing {

bool setCustomRate(int fd, std::uint32_t baud);

} // namespace sim::controller::testing
