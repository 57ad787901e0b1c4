// The type of controller addresses, and of the lengths and counts of the memory they reach.
#pragma once
#include <cstdint>

namespace plclink {

// The controllers address their memory with 32 bits, unsigned; a stored file, the wire or a text gets
// its own form from this at its edge.
using Address = std::uint32_t;

} // namespace plclink
