/*
 * Turns hex text into CRC numbers so that values arriving in different byte orders can be
 * compared; both readings share one parser that differs only in the order of the byte pairs.
 */
#include "plclink/image/transfer/CrcWord.h"

#include "plclink/link/base/HexText.h"

#include <cctype>

namespace plclink {
namespace {

std::optional<std::uint32_t> wholeWordDigits(const std::string& digits, std::size_t bytes, bool leastSignificantFirst)
{
    if (digits.size() != 2 * bytes)
        return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t at = 0; at < bytes; ++at) {
        // With 2 bytes, "3412" is read from its last pair when the least significant comes first,
        // giving 1234h, and otherwise gives 3412h.
        const std::size_t pair = leastSignificantFirst ? bytes - 1 - at : at;
        for (std::size_t k = 0; k < 2; ++k) {
            const auto digit = static_cast<char>(std::toupper(static_cast<unsigned char>(digits[2 * pair + k])));
            if (!IsHexDigit(digit))
                return std::nullopt;
            value = value << 4 | static_cast<std::uint32_t>(HexDigitValue(digit));
        }
    }
    return value;
}

} // namespace

std::optional<std::uint32_t> CrcOfByteDigits(const std::string& digits, std::size_t wordSize)
{
    return wholeWordDigits(digits, wordSize, true);
}

std::optional<std::uint32_t> CrcOfNumberDigits(const std::string& digits, std::size_t wordSize)
{
    return wholeWordDigits(digits, wordSize, false);
}

std::uint32_t CrcWordOf(std::int32_t value, std::size_t wordSize)
{
    const auto word = static_cast<std::uint32_t>(value);
    // Shifting a 32-bit value by 32 is undefined, so full words skip the mask; -1 in 2 bytes gives
    // FFFFh.
    return wordSize >= 4 ? word : word & ((std::uint32_t{1} << (8 * wordSize)) - 1);
}

bool SameCrcOfByteDigits(const std::string& digits, const std::string& otherDigits, std::size_t wordSize)
{
    const std::optional<std::uint32_t> crc = CrcOfByteDigits(digits, wordSize);
    // Two empty results would compare equal, hence the test of crc first.
    return crc && CrcOfByteDigits(otherDigits, wordSize) == crc;
}

} // namespace plclink
