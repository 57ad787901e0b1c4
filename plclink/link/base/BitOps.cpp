/*
 * Works on unsigned copies of the values so that shifts into or out of bit 31 are well defined,
 * and sorts out counts the shift operators cannot take.
 */
#include "plclink/link/base/BitOps.h"

#include <bit>
#include <cmath>

namespace plclink {

std::int32_t ShiftLeft(std::int32_t value, int n)
{
    if (n == 0)
        return value;
    if (n < 1 || n > 31)
        return 0;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) << n);
}

std::int32_t ShiftRight(std::int32_t value, int n)
{
    if (n == 0)
        return value;
    if (n < 1 || n > 31)
        return 0;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) >> n);
}

std::int32_t PowerOfTwo(int n)
{
    if (n < 0 || n > 31)
        return 0;
    return static_cast<std::int32_t>(std::uint32_t{1} << n);
}

std::int32_t SingleToLong(float value) { return std::bit_cast<std::int32_t>(value); }

float LongToSingle(std::int32_t pattern)
{
    const float value = std::bit_cast<float>(pattern);
    // The sign is tested on the pattern: FFC00000h gives 0.0, while 7FC00000h stays a NaN.
    if (std::isnan(value) && pattern < 0)
        return 0.0f;
    return value;
}

} // namespace plclink
