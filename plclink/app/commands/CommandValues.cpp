#include "plclink/app/commands/CommandValues.h"

#include "plclink/link/base/HexText.h"

#include <algorithm>
#include <cctype>
#include <cfenv>
#include <cmath>
#include <limits>

namespace plclink {

namespace {

template <typename T>
T heldInWidth(double value)
{
    if (std::isnan(value))
        return 0;
    const double low = std::numeric_limits<T>::min();
    const double high = std::numeric_limits<T>::max();
    return static_cast<T>(std::clamp(value, low, high));
}

double roundHalfEven(double value)
{
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    std::fesetround(mode);
    return rounded;
}

// The hex readers drop "0x" in lower case only; a command or configuration line is upper-cased.
std::string withLowerHexPrefix(std::string text)
{
    if (text.starts_with("0X"))
        text[1] = 'x';
    return text;
}

} // namespace

double ReadDecimalNumber(const std::string& text)
{
    // Val skips blanks everywhere and stops at the first character that does not fit; "&H" is no
    // hex prefix here.
    const std::size_t start = text.find_first_not_of(" \t");
    if (start != std::string::npos && text.compare(start, 2, "&H") == 0)
        return 0;
    return roundHalfEven(Val(text));
}

std::optional<std::int32_t> ReadWholeNumber(const std::string& text)
{
    const std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos)
        return std::nullopt;
    const std::size_t end = text.find_last_not_of(" \t") + 1;
    std::int64_t number = 0;
    for (std::size_t i = start; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        number = number * 10 + (text[i] - '0');
        if (number > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
    }
    return static_cast<std::int32_t>(number);
}

std::optional<std::string> OutsideRange(const std::string& text, std::int32_t low, std::int32_t high, std::string what)
{
    const std::optional<std::int32_t> number = ReadWholeNumber(text);
    if (number && *number >= low && *number <= high)
        return std::nullopt;
    return what;
}

std::optional<std::string> ComPortRefusal(const std::string& text)
{
    constexpr std::int32_t kHighestComPort = 255;
    return OutsideRange(text, 1, kHighestComPort, "a port number is 1 to " + std::to_string(kHighestComPort));
}

std::optional<std::string> RateRefusal(const std::string& text)
{
    return OutsideRange(text, 1, std::numeric_limits<std::int32_t>::max(),
                        "a rate is a CAN bit rate in kbit/s or an RS232 rate in baud, a whole number");
}

std::int16_t ReadNumber16(const std::string& text) { return heldInWidth<std::int16_t>(ReadDecimalNumber(text)); }
std::int32_t ReadNumber32(const std::string& text) { return heldInWidth<std::int32_t>(ReadDecimalNumber(text)); }
std::uint8_t ReadNumber8(const std::string& text) { return heldInWidth<std::uint8_t>(ReadDecimalNumber(text)); }

Address ReadHexValue(std::string text)
{
    text = withLowerHexPrefix(std::move(text));
    return HexToDWord(text);
}

std::int32_t ReadSignedHexValue(std::string text) { return HexToLong(withLowerHexPrefix(std::move(text))); }

bool IsHexNumber(std::string text)
{
    text = withLowerHexPrefix(std::move(text));
    if (text.starts_with("0x"))
        text.erase(0, 2);
    std::erase(text, '&');
    std::erase(text, 'H');
    return !text.empty() && text.size() <= 8 &&
           std::ranges::all_of(text, [](unsigned char c) { return std::isxdigit(c) != 0; });
}

double ReadConfigNumber(std::string text)
{
    if (text.starts_with("H"))
        return ValHexOrDecimal(text);
    return ReadDecimalNumber(text);
}

std::int16_t ReadConfigNumber16(const std::string& text) { return heldInWidth<std::int16_t>(ReadConfigNumber(text)); }
std::int32_t ReadConfigNumber32(const std::string& text) { return heldInWidth<std::int32_t>(ReadConfigNumber(text)); }

} // namespace plclink
