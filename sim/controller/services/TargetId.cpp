#include "sim/controller/services/TargetId.h"

namespace sim::controller {

// The PC reverses answer and challenge, mixes answer bytes with challenge bytes twice over, adds the
// constants and reverses the result; this undoes those steps from the id backwards.
Bytes targetIdAnswer(std::uint32_t targetId, std::span<const std::uint8_t, 4> challenge,
                     const std::array<std::uint8_t, 4>& constants)
{
    const auto idByte = [targetId](int i) { return static_cast<std::uint8_t>(targetId >> (8 * i)); };
    const auto c = [&challenge](int i) { return challenge[static_cast<std::size_t>(3 - i)]; }; // reversed
    const std::uint8_t mixedWith[4] = {
        static_cast<std::uint8_t>(idByte(1) ^ constants[0]), static_cast<std::uint8_t>(idByte(3) ^ constants[1]),
        static_cast<std::uint8_t>(idByte(0) ^ constants[2]), static_cast<std::uint8_t>(idByte(2) ^ constants[3])};
    // The reversed answer's bytes 3, 2, 1, 0 are the answer's bytes 0, 1, 2, 3.
    return {
        static_cast<std::uint8_t>(mixedWith[0] ^ c(1) ^ c(0)), static_cast<std::uint8_t>(mixedWith[1] ^ c(0) ^ c(3)),
        static_cast<std::uint8_t>(mixedWith[2] ^ c(3) ^ c(2)), static_cast<std::uint8_t>(mixedWith[3] ^ c(2) ^ c(1))};
}

} // namespace sim::controller
