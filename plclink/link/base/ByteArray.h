// PlcLink's byte array: requests, responses, frames and memory blocks, at most 32767 bytes, integers little-endian.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace plclink {

using ByteArray = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

// Lengths, starts and counts are 16-bit signed in the link, so this is the largest array.
inline constexpr std::size_t kMaxByteArrayLength = 32767;

// 0 for an empty array and for one longer than kMaxByteArrayLength.
std::int16_t ByteArrayLength(ByteView bytes);

// The appends build a new array; a result beyond kMaxByteArrayLength is refused with std::length_error.
ByteArray AppendByte(ByteView bytes, std::uint8_t value);
ByteArray AppendBytes(ByteView first, ByteView second);

// Cut at the end of the array; empty when start is at or beyond the end or count <= 0.
// A negative start throws std::out_of_range.
ByteArray MidBytes(ByteView bytes, std::int16_t start, std::int16_t count);
ByteArray LeftBytes(ByteView bytes, std::int16_t count);
bool BytesEqual(ByteView first, ByteView second);

// One Windows-1252 character per byte, as UTF-8 text. With stopAtNul the caller's array is first
// cut before its first 0 byte.
std::string BytesToString(ByteArray& bytes, bool stopAtNul);
// The text's characters as Windows-1252 bytes, one per character ('?' for a character the code page lacks).
ByteArray StringToBytes(const std::string& text);
std::string BytesToHexString(ByteView bytes);

// These need 2 or 4 bytes and throw std::out_of_range on a shorter array.
std::int16_t ReadWordLE(ByteView bytes);
std::int32_t ReadDWordLE(ByteView bytes);
ByteArray ReverseDWordBytes(ByteView bytes);
// 0 for fewer than 4 bytes.
std::uint32_t ReadDWordLEUnsigned(ByteView bytes);

// Low 16 bits of the number rounded (half to even) to a whole number, little-endian.
ByteArray WordToBytes(double value);
// The number (-2147483648 to 4294967295) modulo 2^32, little-endian.
ByteArray DWordToBytes(double value);

ByteArray KeepAlphanumericBytes(ByteView bytes);

// The unsigned 32-bit pattern of a whole number carried in a double: the number floored, modulo 2^32
// (so -1 gives 0xFFFFFFFF).
std::uint32_t DWordOf(double value);

} // namespace plclink
