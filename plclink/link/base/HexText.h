// Hexadecimal text of addresses, sizes and check values: PlcLink's parsers with their quirks, and its formatters.
#pragma once
#include "plclink/link/base/Address.h"
#include "plclink/link/base/ByteArray.h"

#include <array>
#include <cstdint>
#include <string>

namespace plclink {

// 0-9 or A-F (lower case does not count).
inline bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }
// Every character 0-9 or A-F (lower case does not count); true for empty text.
bool IsHexString(const std::string& text);
// The value of each character code as a digit: 0-15 for "0"-"9" and "A"-"F", 0 for anything else; a
// table, as the file readers look up every digit of their lines.
inline constexpr std::array<std::uint8_t, 256> kHexDigitValues = [] {
    std::array<std::uint8_t, 256> values{};
    for (int c = '0'; c <= '9'; ++c)
        values[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c)
        values[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - 'A' + 10);
    return values;
}();
inline int HexDigitValue(int code)
{
    return code >= 0 && code < 256 ? kHexDigitValues[static_cast<std::size_t>(code)] : 0;
}
// Pads the caller's text with "0" in front to 2 characters; the value of its first two characters.
std::uint8_t HexToByte(std::string& text);
// The bytes of the digit pairs in their order: "12345678" gives 12 34 56 78; a last lone digit is left out.
ByteArray HexPairsToBytes(const std::string& digits);
// Signed 32-bit value; a leading "H", then a leading "0x", then every "&" and "H" removed, then upper-cased;
// 0 when the rest is not hex; the first 8 digits of the rest padded to 8.
std::int32_t HexToLong(std::string text);
// The caller's text becomes the cleaned form padded to 8 characters.
// Each of the first four pairs is read up to its first non-hex character (lower case accepted).
Address HexToDWord(std::string& text);
// Upper-case digits of the value (two's complement for negatives), padded and cut to `width` digits.
std::string FormatHex(std::int32_t value, int width);
// Upper-case digits of the value modulo 2^32 without leading zeros; "0" for zero.
std::string DWordToHex(double value);
// value AND mask; the caller's mask becomes the trimmed mask padded to 8; the last 8 upper-case digits count.
double AndWithHexMask(double value, std::string& mask);
// Configuration values: "H..." becomes "&H..." in the caller's text and is read as a hex literal
// (1-4 digits signed 16-bit, 5-8 digits signed 32-bit); anything else as a decimal number.
double ValHexOrDecimal(std::string& text);
// A number typed by a user, read the Visual Basic way: blanks skipped, a leading "&H" reads a hex literal
// as ValHexOrDecimal does, else a decimal number up to the first character that does not fit; 0 when
// the text does not begin with a number.
double Val(const std::string& text);

} // namespace plclink
