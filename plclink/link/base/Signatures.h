// The controllers' word-wise signatures (shift-register steps with the feedback constants 0x1021 and
// 0xEDB88320; not the table CRCs of the standards), the byte accumulator, and the Target-Id transform.
#pragma once
#include "plclink/link/base/ByteArray.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace plclink {

// The next 16-bit signature after the word of bytes 0-1 (needs 2 bytes).
std::int32_t SignatureStep16(std::int32_t signature, ByteView word);
// The next 32-bit signature (as a pattern) after the word of bytes 0-3 (needs 4 bytes).
std::int32_t SignatureStep32(std::int32_t signature, ByteView word);
// The word size is that of the protocol variant (CrcWordSizeOf, LinkContext::crcWordSize).
// The step for the word size 2 or 4; 0 for any other word size.
std::int32_t CrcAddWord(std::int32_t signature, ByteView word, std::size_t wordSize);
// Feeds one byte into the word accumulator (emptied first with `first`); advances the signature when a
// whole word of the word size has gathered. One accumulator for the whole program.
std::int32_t CrcAddByte(std::int32_t signature, std::uint8_t value, bool first, std::size_t wordSize);
// From 0 over the whole words; the bytes after the last whole word are left out.
std::int32_t SignatureOfBytes(ByteView bytes, std::size_t wordSize);
// The smallest multiple of the word size that is at least the count; 2^32 for the largest counts.
std::uint64_t AlignToWordSize(std::uint64_t count, std::size_t wordSize);

// The fixed values of the Target-Id exchange: the challenge the program sends and the four byte
// constants of the transform. A setting, so a site whose controllers use other values can change them.
struct TargetIdKey {
    std::array<std::uint8_t, 4> challenge;
    std::array<std::uint8_t, 4> constants;
    friend bool operator==(const TargetIdKey&, const TargetIdKey&) = default;
};
inline constexpr TargetIdKey kDefaultTargetIdKey{{0x5A, 0x3C, 0x96, 0xE1}, {0xA7, 0x4D, 0x1B, 0xC8}};
void SetTargetIdKey(const TargetIdKey& key);
const TargetIdKey& CurrentTargetIdKey();
// The challenge as the 4 bytes sent with "Check Target Id".
ByteArray TargetIdChallenge();

// The 4-byte target id from the controller's 4-byte answer and the 4-byte challenge; both are taken
// in reverse byte order unless gMotorolaByteOrder is set. Needs 4 bytes of each.
ByteArray TransformTargetId(ByteView answer, ByteView challenge);

} // namespace plclink
