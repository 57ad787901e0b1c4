// How the command language and the configuration file read the value behind a word or key.
#pragma once
#include "plclink/link/base/Address.h"
#include <cstdint>
#include <optional>
#include <string>

namespace plclink {

// The decimal number at the start of the text (blanks and tabs skipped wherever they stand, sign,
// fraction, exponent), rounded half to even; 0 when there is none.
double ReadDecimalNumber(const std::string& text);
// The number stored with its setting's width; a value beyond the width is held at the nearest limit.
std::int16_t ReadNumber16(const std::string& text);
std::int32_t ReadNumber32(const std::string& text);
std::uint8_t ReadNumber8(const std::string& text);

// The text as a whole number of decimal digits only, blanks and tabs around it allowed; nothing for
// any other text or a number beyond 32 bits (a port or a rate, where a sign, a fraction or a stray
// character means another value than the one written).
std::optional<std::int32_t> ReadWholeNumber(const std::string& text);
// Nothing when the text is a whole number from low to high, else `what`, the values a word takes: a
// value read as another number would do other than the job says.
std::optional<std::string> OutsideRange(const std::string& text, std::int32_t low, std::int32_t high, std::string what);
// The port of /COM and of a settings file's "/COM=": a port the control refuses would leave the last
// one set, so the job would go out on a port it did not name.
std::optional<std::string> ComPortRefusal(const std::string& text);
// A rate of /BAUDRATE and of a settings file's rate keys: text that is no number would be the rate 0,
// on which no port opens.
std::optional<std::string> RateRefusal(const std::string& text);

// An unsigned 32-bit address or size: a leading "0x" in either case dropped (the value arrives
// upper-cased), every "H" and "&" ignored, the first eight digits.
Address ReadHexValue(std::string text);
// A signed 32-bit value by the same rule; 0 when the rest is not hexadecimal.
std::int32_t ReadSignedHexValue(std::string text);
// Whether the text is a number by the hex rule: one to eight hexadecimal digits once the prefix and
// every "H" and "&" are dropped. Other text reads as 0 or as its first eight digits.
bool IsHexNumber(std::string text);

// A number of the configuration file: "H" and hexadecimal digits, else the decimal rule.
double ReadConfigNumber(std::string text);
std::int16_t ReadConfigNumber16(const std::string& text);
std::int32_t ReadConfigNumber32(const std::string& text);

} // namespace plclink
