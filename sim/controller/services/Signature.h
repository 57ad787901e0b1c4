// The controller's own word-wise memory signatures (16-bit and 32-bit shift-register steps).
#pragma once
#include <cstdint>
#include <span>

namespace sim::controller {

std::uint32_t signatureStep16(std::uint32_t signature, std::uint32_t word);
std::uint32_t signatureStep32(std::uint32_t signature, std::uint32_t word);

// Signature from 0 over the bytes in words of wordSize (2 or 4) bytes, little-endian.
// A trailing partial word is left out, unless padPartialWord fills it up with zero bytes.
std::uint32_t signatureOf(std::span<const std::uint8_t> bytes, int wordSize, bool padPartialWord = false);

} // namespace sim::controller
