// printf-style formatting of one parameter value, type-safe whatever the format says.
//
// A parameter's format is written for its value type, but values reach it as scaled doubles too.
// The format is parsed here and the value passed in the type its conversion expects:
//   d i u x X o c  get the value rounded to the nearest integer (halves away from zero, NaN 0,
//                  saturated at the 64-bit range); u x X o show a negative value as its 32-bit
//                  word, as a 32-bit C program would; c shows the Windows-1251 character of the
//                  low 8 bits (none for 0); length modifiers are accepted and ignored;
//   f F e E g G a A get the double.
// Flags, width and precision apply as in C (widths and precisions above 99 are limited to 99).
// A format without conversion gives its literal text (with "%%" as "%"), as C prints it. A format
// with several conversions, a '*', an unknown or incomplete conversion, or %s, %n or %p gives an
// empty text. The decimal separator is always a point, whatever the process locale.
#pragma once

#include <string>
#include <string_view>

namespace qel {

class ValueFormat {
public:
    enum class Kind { Invalid, Literal, Integer, Unsigned, Character, Floating };

    explicit ValueFormat(std::string_view format);

    Kind kind() const { return m_kind; }
    std::string format(double value) const;

private:
    Kind m_kind = Kind::Invalid;
    std::string m_prefix;     // literal text before the conversion, "%%" already resolved
    std::string m_suffix;     // literal text after it
    std::string m_conversion; // the conversion rebuilt for snprintf: '%', flags, width, precision, no length
    bool m_leftAlign = false; // for %c, which is padded here
    int m_width = 0;
};

// One-shot form: parses format and formats value.
std::string FormatValue(std::string_view format, double value);

} // namespace qel
