#include "plclink/image/transfer/CrcWord.h"

#include "plclink/link/base/HexText.h"
#include "plclink/link/base/LinkState.h"

#include <cctype>

namespace plclink {
namespace {

std::optional<std::uint32_t> wholeWordDigits(const std::string& digits, bool leastSignificantFirst)
{
    const std::size_t bytes = gCrcWordSize;
    if (digits.size() != 2 * bytes)
        return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t at = 0; at < bytes; ++at) {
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

std::optional<std::uint32_t> CrcOfByteDigits(const std::string& digits) { return wholeWordDigits(digits, true); }

std::optional<std::uint32_t> CrcOfNumberDigits(const std::string& digits) { return wholeWordDigits(digits, false); }

std::uint32_t CrcWordOf(std::int32_t value)
{
    const auto word = static_cast<std::uint32_t>(value);
    return gCrcWordSize >= 4 ? word : word & ((std::uint32_t{1} << (8 * gCrcWordSize)) - 1);
}

bool SameCrcOfByteDigits(const std::string& digits, const std::string& otherDigits)
{
    const std::optional<std::uint32_t> crc = CrcOfByteDigits(digits);
    return crc && CrcOfByteDigits(otherDigits) == crc;
}

} // namespace plclink
