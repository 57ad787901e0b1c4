// Text helpers of the data model: trimming, upper case, decimal numbers, character counts in UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qel {

// The text without the blanks and control characters at both ends.
std::string_view trimBlanks(std::string_view text);

// Upper case of ASCII and of every letter of the Windows-1251 code page (Cyrillic included).
std::string upperCase(std::string_view utf8);

// A whole text of optional sign and decimal digits within 32 bits; def for anything else.
std::int32_t decimalOrDefault(std::string_view text, std::int32_t def);

// The text after its first count characters (UTF-8 sequences count as one).
std::string_view dropCharacters(std::string_view utf8, std::size_t count);

} // namespace qel
