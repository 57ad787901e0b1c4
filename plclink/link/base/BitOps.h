// 32-bit shifts on signed values taken as bit patterns, and the bit casts between REAL and its pattern.
#pragma once
#include <cstdint>

namespace plclink {

// n 0: the value; n 1-31: shifted (bits beyond 31 dropped); any other n: 0.
std::int32_t ShiftLeft(std::int32_t value, int n);
// Logical shift: zeros enter at bit 31.
std::int32_t ShiftRight(std::int32_t value, int n);
// 2^n for 0-30, the pattern 0x80000000 for 31, 0 otherwise.
std::int32_t PowerOfTwo(int n);
// Kept for the start-up sequence of the main window; plain shift operators need no preparation.
inline void InitShiftRoutines() {}

std::int32_t SingleToLong(float value);
// A NaN pattern with the sign bit set (erased flash reads FF FF FF FF) gives 0.0.
float LongToSingle(std::int32_t pattern);

} // namespace plclink
