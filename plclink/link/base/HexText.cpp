/*
 * Converts between numbers and hexadecimal text, and reads decimal text leniently. Two digit
 * readers serve it: HexDigitValue knows upper case alone and counts other characters as 0, while
 * anyCaseHexValue takes both cases and reports a misfit, so each parser's tolerance follows from
 * the one it uses. The address and mask parsers clean and pad their text to a fixed width before
 * they index it. Val and ValHexOrDecimal share readHexLiteral and readDecimalLeniently and differ
 * in how they recognise a hex prefix. Several functions take the text by reference and leave the
 * padded or rewritten form with the caller.
 */
#include "plclink/link/base/HexText.h"

#include "plclink/link/base/TextHelpers.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace plclink {

namespace {

// -1 sets a misfit apart from the digit 0, which the callers need to find where a number ends.
int anyCaseHexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void removeAll(std::string& text, char c) { std::erase(text, c); }

// Longer text stays uncut, so after the call indexes 0 to width - 1 are valid.
void padFront(std::string& text, std::size_t width)
{
    if (text.size() < width)
        text.insert(0, width - text.size(), '0');
}

// A pair read as hexadecimal up to its first character that is no hex digit.
int readPairLeniently(const std::string& pair)
{
    // A misfit ends the pair and keeps what was read: "1G" gives 1, "G1" gives 0.
    int value = 0;
    for (const char c : pair) {
        const int digit = anyCaseHexValue(c);
        if (digit < 0)
            break;
        value = value * 16 + digit;
    }
    return value;
}

// The number of digits, leading zeros included, decides the sign: "FFFF" gives -1, but "0FFFF" has
// five digits and gives 65535.
double readHexLiteral(const std::string& afterPrefix)
{
    std::uint32_t value = 0;
    std::size_t digits = 0;
    while (digits < afterPrefix.size() && anyCaseHexValue(afterPrefix[digits]) >= 0) {
        value = (value << 4) | static_cast<std::uint32_t>(anyCaseHexValue(afterPrefix[digits]));
        ++digits;
    }
    // With more than 8 digits the high bits have already been shifted out of value, so the result
    // is 0 and not a remainder.
    if (digits == 0 || digits > 8)
        return 0;
    if (digits <= 4)
        return static_cast<std::int16_t>(value);
    return static_cast<std::int32_t>(value);
}

// A decimal number the way a configuration value is read: blanks skipped anywhere, sign, digits,
// one decimal point, an exponent; reading stops at the first character that does not fit.
double readDecimalLeniently(const std::string& text)
{
    // The accepted characters are gathered here in the form strtod understands: "1 2.5x" becomes
    // "12.5", and "1D3" becomes "1E3", which gives 1000.
    std::string number;
    bool seenPoint = false;
    bool seenExponent = false;
    bool exponentSign = false;
    for (const char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            continue;
        // A sign fits only as the first character or directly after the exponent letter, so "5-3"
        // ends at the minus and gives 5.
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            ((c == '+' || c == '-') && (number.empty() || exponentSign))) {
            number += c;
            exponentSign = false;
        } else if (c == '.' && !seenPoint && !seenExponent) {
            number += c;
            seenPoint = true;
        } else if ((c == 'E' || c == 'e' || c == 'D' || c == 'd') && !seenExponent && !number.empty()) {
            // D marks an exponent too, but strtod does not know it, hence the fixed E.
            number += 'E';
            seenExponent = true;
            exponentSign = true;
        } else {
            break;
        }
    }
    // Empty text gives 0, and an exponent letter without digits is ignored: "1E" gives 1.
    return std::strtod(number.c_str(), nullptr);
}

} // namespace

bool IsHexString(const std::string& text) { return std::ranges::all_of(text, IsHexDigit); }

// "A" becomes "0A" and gives 10. Any characters after the second are not looked at.
std::uint8_t HexToByte(std::string& text)
{
    padFront(text, 2);
    return static_cast<std::uint8_t>(HexDigitValue(static_cast<unsigned char>(text[0])) * 16 +
                                     HexDigitValue(static_cast<unsigned char>(text[1])));
}

ByteArray HexPairsToBytes(const std::string& digits)
{
    ByteArray out;
    for (std::size_t at = 0; at + 2 <= digits.size(); at += 2) {
        // HexToByte may change its argument, so it gets a copy of the pair.
        std::string pair = digits.substr(at, 2);
        out.push_back(HexToByte(pair));
    }
    return out;
}

std::int32_t HexToLong(std::string text)
{
    // The order matters: "H0x1F" loses both prefixes and gives 31, while in "&0x1F" the "0x" is
    // not in front, stays, and makes the result 0.
    if (text.starts_with("H"))
        text.erase(0, 1);
    if (text.starts_with("0x"))
        text.erase(0, 2);
    removeAll(text, '&');
    // This runs before upper-casing, so a small "h" is not removed; it becomes "H", fails the hex
    // test and gives 0.
    removeAll(text, 'H');
    text = UpperCase(text);
    if (!IsHexString(text))
        return 0;
    padFront(text, 8);
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 8; ++i)
        value = (value << 4) | static_cast<std::uint32_t>(HexDigitValue(static_cast<unsigned char>(text[i])));
    // The sign comes from bit 31 alone: "FFFF" gives 65535 here, unlike in readHexLiteral, and
    // "FFFFFFFF" gives -1.
    return static_cast<std::int32_t>(value);
}

Address HexToDWord(std::string& text)
{
    if (text.starts_with("0x"))
        text.erase(0, 2);
    removeAll(text, '&');
    removeAll(text, 'H');
    padFront(text, 8);
    // The four pairs are joined with the highest byte first; a misfit shortens its own pair and
    // leaves the others alone.
    Address value = 0;
    for (std::size_t i = 0; i < 8; i += 2)
        value = value * 256 + static_cast<Address>(readPairLeniently(text.substr(i, 2)));
    return value;
}

std::string FormatHex(std::int32_t value, int width)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    // An unsigned copy makes the right shift bring in zeros, so the loop ends for negative values
    // too.
    std::uint32_t v = static_cast<std::uint32_t>(value);
    // The body runs at least once, so zero yields the digit "0".
    do {
        text.insert(text.begin(), digits[v & 0xF]);
        v >>= 4;
    } while (v != 0);
    const auto w = static_cast<std::size_t>(std::max(width, 0));
    padFront(text, w);
    // The lowest digits are kept: -1 with width 4 gives "FFFF". The padding guarantees at least w
    // digits, so the subtraction cannot wrap; width 0 or less gives empty text.
    return text.substr(text.size() - w);
}

std::string DWordToHex(double value)
{
    std::string text = FormatHex(static_cast<std::int32_t>(DWordOf(value)), 8);
    const auto first = text.find_first_not_of('0');
    return first == std::string::npos ? "0" : text.substr(first);
}

double AndWithHexMask(double value, std::string& mask)
{
    mask = Trim(mask);
    padFront(mask, 8);
    const std::string last8 = mask.substr(mask.size() - 8);
    std::uint32_t maskValue = 0;
    // A small letter counts as 0 here, so the mask "ff" clears every bit.
    for (const char c : last8)
        maskValue = (maskValue << 4) | static_cast<std::uint32_t>(HexDigitValue(static_cast<unsigned char>(c)));
    return static_cast<double>(DWordOf(value) & maskValue);
}

double ValHexOrDecimal(std::string& text)
{
    if (text.starts_with("H")) {
        text.insert(text.begin(), '&');
        // The literal starts after the "&H" that the insertion has just completed.
        return readHexLiteral(text.substr(2));
    }
    return readDecimalLeniently(text);
}

double Val(const std::string& text)
{
    const std::size_t start = text.find_first_not_of(" \t\r\n");
    // The length test comes first, so that start + 1 is a valid index for the letter after "&".
    if (start != std::string::npos && text.size() > start + 1 && text[start] == '&' &&
        (text[start + 1] == 'H' || text[start + 1] == 'h'))
        return readHexLiteral(text.substr(start + 2));
    return readDecimalLeniently(text);
}

} // namespace plclink
