#include "qel/model/ValueFormat.h"

#include "platform/codepage/Codepage.h"

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <locale.h>

namespace qel {

namespace {

constexpr int kMaxWidth = 99;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a run of digits, limited to kMaxWidth.
int readNumber(std::string_view text, std::size_t& at)
{
    int n = 0;
    while (at < text.size() && isDigit(text[at])) {
        n = std::min(kMaxWidth, n * 10 + (text[at] - '0'));
        ++at;
    }
    return n;
}

ValueFormat::Kind kindOf(char conversion)
{
    switch (conversion) {
    case 'd':
    case 'i': return ValueFormat::Kind::Integer;
    case 'u':
    case 'x':
    case 'X':
    case 'o': return ValueFormat::Kind::Unsigned;
    case 'c': return ValueFormat::Kind::Character;
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A': return ValueFormat::Kind::Floating;
    default: // s, n, p and everything unknown
        return ValueFormat::Kind::Invalid;
    }
}

std::int64_t roundToInt64(double value)
{
    if (std::isnan(value))
        return 0;
    const double r = std::round(value);
    if (r >= 9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::max();
    if (r < -9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(r);
}

// snprintf under the C locale, so the decimal separator is a point whatever the process uses.
template <typename T>
std::string printOne(const std::string& conversionText, T value)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    const locale_t previous = uselocale(cLocale);
    std::string out(64, '\0');
    int n = std::snprintf(out.data(), out.size() + 1, conversionText.c_str(), value);
    if (n > static_cast<int>(out.size())) {
        out.assign(static_cast<std::size_t>(n), '\0');
        n = std::snprintf(out.data(), out.size() + 1, conversionText.c_str(), value);
    }
    uselocale(previous);
    out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return out;
}

// One conversion as written between its '%' and its letter.
struct Conversion {
    std::string flags; // each flag once, in the order written
    int width = 0;
    int precision = -1; // none
    char letter = '\0'; // none: the format ended inside the conversion
};

// Appends the text from at up to the next conversion to literal, "%%" as "%". True when a
// conversion starts there; at is then just past its '%'.
bool readLiteral(std::string_view format, std::size_t& at, std::string& literal)
{
    while (at < format.size()) {
        const char c = format[at++];
        if (c != '%') {
            literal += c;
        } else if (at < format.size() && format[at] == '%') {
            literal += '%';
            ++at;
        } else {
            return true;
        }
    }
    return false;
}

std::string readFlags(std::string_view format, std::size_t& at)
{
    std::string flags;
    for (; at < format.size(); ++at) {
        const char f = format[at];
        if (f == '-' || f == '+' || f == ' ' || f == '#' || f == '0') {
            if (flags.find(f) == std::string::npos)
                flags += f;
        } else if (f != '\'') { // grouping has no effect in the C locale
            break;
        }
    }
    return flags;
}

// Reads the conversion after its '%'; length modifiers are skipped, a '*' is left as its letter.
Conversion readConversion(std::string_view format, std::size_t& at)
{
    Conversion conversion;
    conversion.flags = readFlags(format, at);
    conversion.width = readNumber(format, at);
    if (at < format.size() && format[at] == '.') {
        ++at;
        conversion.precision = readNumber(format, at);
    }
    while (at < format.size() && std::string_view("hlLqjzt").find(format[at]) != std::string_view::npos)
        ++at;
    if (at < format.size())
        conversion.letter = format[at++];
    return conversion;
}

// The conversion for snprintf with the argument type the value is passed in. '#' is undefined for
// d, i, u and c, '0' and a precision for c: what C leaves undefined is dropped.
std::string snprintfConversion(const Conversion& conversion, ValueFormat::Kind kind)
{
    const char letter = conversion.letter;
    const bool alternateAllowed = letter != 'd' && letter != 'i' && letter != 'u' && letter != 'c';
    std::string text = "%";
    for (char f : conversion.flags)
        if (f != '#' || alternateAllowed)
            text += f;
    if (conversion.width > 0)
        text += std::to_string(conversion.width);
    if (conversion.precision >= 0)
        text += "." + std::to_string(conversion.precision);
    if (kind == ValueFormat::Kind::Integer || kind == ValueFormat::Kind::Unsigned)
        text += "ll";
    text += letter;
    return text;
}

} // namespace

ValueFormat::ValueFormat(std::string_view format)
{
    std::size_t at = 0;
    std::string prefix;
    if (!readLiteral(format, at, prefix)) {
        m_prefix = std::move(prefix);
        m_kind = Kind::Literal;
        return;
    }
    const Conversion conversion = readConversion(format, at);
    const Kind kind = kindOf(conversion.letter);
    std::string suffix;
    // A second conversion would read an argument that is not there.
    if (kind == Kind::Invalid || readLiteral(format, at, suffix))
        return;
    m_prefix = std::move(prefix);
    m_suffix = std::move(suffix);
    m_conversion = snprintfConversion(conversion, kind);
    m_leftAlign = conversion.flags.find('-') != std::string::npos;
    m_width = conversion.width;
    m_kind = kind;
}

std::string ValueFormat::format(double value) const
{
    switch (m_kind) {
    case Kind::Invalid: return {};
    case Kind::Literal: return m_prefix;
    case Kind::Integer:
        return m_prefix + printOne(m_conversion, static_cast<long long>(roundToInt64(value))) + m_suffix;
    case Kind::Unsigned: {
        std::int64_t r = roundToInt64(value);
        unsigned long long u;
        if (r < 0) {
            r = std::max<std::int64_t>(r, std::numeric_limits<std::int32_t>::min());
            u = static_cast<std::uint32_t>(static_cast<std::int32_t>(r));
        } else {
            u = static_cast<unsigned long long>(r);
        }
        return m_prefix + printOne(m_conversion, u) + m_suffix;
    }
    case Kind::Character: {
        const auto code = static_cast<char>(static_cast<std::uint64_t>(roundToInt64(value)) & 0xFFu);
        std::string ch = code == '\0' ? std::string()
                                      : platform::toUtf8(std::string_view(&code, 1), platform::Codepage::Windows1251);
        const std::string pad(m_width > 1 ? static_cast<std::size_t>(m_width - 1) : 0, ' ');
        return m_prefix + (m_leftAlign ? ch + pad : pad + ch) + m_suffix;
    }
    case Kind::Floating: return m_prefix + printOne(m_conversion, value) + m_suffix;
    }
    return {};
}

std::string FormatValue(std::string_view format, double value) { return ValueFormat(format).format(value); }

} // namespace qel
