/*
 * Generates a repeatable sequence of key bytes: construction mixes the seed into the restart
 * state, and each call advances the 24-bit state and scales it to a byte.
 */
#include "plclink/image/files/StatisticKeys.h"

#include <cmath>

namespace plclink {

namespace {

constexpr std::uint32_t kStateMask = 0xFFFFFF;
constexpr std::uint32_t kMultiplier = 0x43FD43FD;
constexpr std::uint32_t kIncrement = 0xC39EC3;
constexpr std::uint32_t kRestartState = 0x50000;
constexpr std::uint32_t kSeed = 0x51C7A6E3;

} // namespace

StatisticKeys::StatisticKeys() : m_state((kRestartState ^ kSeed ^ (kSeed >> 8)) & kStateMask) {}

std::uint8_t StatisticKeys::next()
{
    // The product may wrap at 32 bits; the low 24 bits that the mask keeps are the same either
    // way.
    m_state = (m_state * kMultiplier + kIncrement) & kStateMask;
    const double value = static_cast<double>(m_state) / static_cast<double>(kStateMask + 1);
    return static_cast<std::uint8_t>(std::nearbyint(255.0 * value));
}

} // namespace plclink
