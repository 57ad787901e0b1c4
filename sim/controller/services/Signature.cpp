/*
 * Condenses memory bytes into a 16-bit or 32-bit signature: signatureOf builds little-endian words
 * and feeds each through the step function of its width, carrying the register from word to word.
 */
#include "sim/controller/services/Signature.h"

#include <bit>

namespace sim::controller {

std::uint32_t signatureStep16(std::uint32_t signature, std::uint32_t word)
{
    const std::uint32_t feedback = (signature & 0x8000) ? 0x1021 : 0;
    // Bit 15 is masked off before the shift because it returns through the feedback, so the result
    // stays within 16 bits.
    return (((signature & 0x7FFF) << 1) ^ feedback ^ (word & 0xFFFF)) & 0xFFFF;
}

std::uint32_t signatureStep32(std::uint32_t signature, std::uint32_t word)
{
    const auto parity = static_cast<std::uint32_t>(std::popcount(signature & 0xEDB88320u) & 1);
    return ((signature << 1) | parity) ^ word;
}

std::uint32_t signatureOf(std::span<const std::uint8_t> bytes, int wordSize, bool padPartialWord)
{
    // Other word sizes give 0, the same value as empty input.
    if (wordSize != 2 && wordSize != 4)
        return 0;
    const std::size_t step = static_cast<std::size_t>(wordSize);
    std::uint32_t signature = 0;
    for (std::size_t at = 0; at < bytes.size(); at += step) {
        if (at + step > bytes.size() && !padPartialWord)
            break;
        std::uint32_t word = 0;
        for (std::size_t i = 0; i < step && at + i < bytes.size(); ++i)
            word |= std::uint32_t(bytes[at + i]) << (8 * i);
        signature = wordSize == 2 ? signatureStep16(signature, word) : signatureStep32(signature, word);
    }
    return signature;
}

} // namespace sim::controller
