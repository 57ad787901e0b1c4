// CRC words as numbers, W bytes of them (the word size of the protocol variant): the file and the controller's replies carry
// a CRC as the hex digits of its bytes, least significant first, and a CRC information value as the
// digits of the number itself. Text is only the form they arrive in.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace plclink {

// The CRC of the digits of its W bytes, least significant first; none unless there are exactly 2W
// hex digits.
std::optional<std::uint32_t> CrcOfByteDigits(const std::string& digits, std::size_t wordSize);
// The number of exactly 2W hex digits, most significant first; none for any other text.
std::optional<std::uint32_t> CrcOfNumberDigits(const std::string& digits, std::size_t wordSize);
// The value as a word of W bytes holds it.
std::uint32_t CrcWordOf(std::int32_t value, std::size_t wordSize);
// Whether two texts of byte digits hold one CRC; a text that holds none agrees with nothing.
bool SameCrcOfByteDigits(const std::string& digits, const std::string& otherDigits, std::size_t wordSize);

} // namespace plclink
