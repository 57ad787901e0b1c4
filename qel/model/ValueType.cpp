/*
 * Converts parameter values between a raw 32-bit word, whose meaning depends on its value type, a
 * double scaled by a multiplier, and display text. Type names are resolved to a type first; that
 * type then selects the default printf format and how the word is read. Text output goes through
 * FormatValue, while scaling in both directions uses the same multiplier. The functions share no
 * mutable state, so they need no set call order, but narrow signed values are expected to be
 * sign-extended to the full word.
 */
#include "qel/model/ValueType.h"

#include "qel/model/ModelText.h"
#include "qel/model/ValueFormat.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

namespace qel {

namespace {

constexpr std::array<std::pair<std::string_view, TValType>, 8> kTypeNames{{
    {"BOOL", vtBool},
    {"INT8", vtInt8},
    {"INT16", vtInt16},
    {"INT32", vtInt32},
    {"UINT8", vtUInt8},
    {"UINT16", vtUInt16},
    {"UINT32", vtUInt32},
    {"FLOAT", vtFloat},
}};

// v truncated toward zero as a 64-bit integer; beyond that range it saturates, so that the
// conversion is always defined.
std::int64_t truncatedToInt64(double v)
{
    constexpr double kTwoTo63 = 9223372036854775808.0;
    const double whole = std::trunc(v);
    // The limits differ because 2^63 does not fit in the result type while -2^63 does. NaN fails
    // both comparisons and would reach the cast, so the caller must filter it out first.
    if (whole >= kTwoTo63)
        return std::numeric_limits<std::int64_t>::max();
    if (whole < -kTwoTo63)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(whole);
}

} // namespace

// The bits are reinterpreted, not converted: 0x3F800000 becomes 1.0f.
float floatFromBits(std::uint32_t bits) { return std::bit_cast<float>(bits); }
std::uint32_t bitsFromFloat(float value) { return std::bit_cast<std::uint32_t>(value); }

// The match is case-sensitive once surrounding blanks are trimmed.
TValType StrToValType(std::string_view text)
{
    const std::string_view name = trimBlanks(text);
    for (const auto& [typeName, type] : kTypeNames)
        if (name == typeName)
            return type;
    return vtUnknown;
}

std::string GetValTypeFormat(TValType type, int decimals)
{
    if (isUnsignedValType(type))
        return "%u";
    if (isSignedValType(type))
        return "%d";
    // Decimals outside 0 to 5 are clamped, so 7 gives "%.5f".
    if (type == vtFloat)
        return "%." + std::to_string(std::clamp(decimals, 0, 5)) + "f";
    return {};
}

// Besides returning text, this rewrites the caller's word to what its type can hold.
std::string ValueToText(TValType type, std::uint32_t& value, std::string_view format)
{
    double number = 0.0;
    switch (type) {
    case vtBool:
        value = value != 0 ? 1u : 0u;
        number = value;
        break;
    case vtInt8:
        // Keeps the low byte and sign-extends it: 0x1FF becomes 0xFF, then -1, stored as
        // 0xFFFFFFFF.
        value = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(value & 0xFFu)));
        number = static_cast<std::int32_t>(value);
        break;
    case vtInt16:
        value = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int16_t>(value & 0xFFFFu)));
        number = static_cast<std::int32_t>(value);
        break;
    case vtInt32: number = static_cast<std::int32_t>(value); break;
    case vtUInt8:
        value &= 0xFFu;
        number = value;
        break;
    case vtUInt16:
        value &= 0xFFFFu;
        number = value;
        break;
    case vtUInt32: number = value; break;
    case vtFloat: number = floatFromBits(value); break;
    default: return {};
    }
    // Tested only after the switch, so the word is normalized even when no text is wanted.
    if (format.empty())
        return {};
    return FormatValue(format, number);
}

double RawToDouble(TValType type, std::uint32_t raw, double multiplier)
{
    if (isUnsignedValType(type))
        return static_cast<double>(raw) * multiplier;
    // All 32 bits are read as signed, so an 8-bit -1 must arrive as 0xFFFFFFFF; 0x000000FF would
    // give 255.
    if (isSignedValType(type))
        return static_cast<double>(static_cast<std::int32_t>(raw)) * multiplier;
    if (type == vtFloat)
        return static_cast<double>(floatFromBits(raw)) * multiplier;
    return 0.0;
}

std::uint32_t DoubleToRaw(TValType type, double value, double multiplier)
{
    // A zero multiplier counts as 1 here to avoid dividing by zero, whereas RawToDouble yields 0
    // with it.
    const double v = value / (multiplier == 0.0 ? 1.0 : multiplier);
    switch (type) {
    case vtBool: return v > 0.0 ? 1u : 0u;
    case vtInt8:
    case vtInt16:
    case vtInt32:
    case vtUInt8:
    case vtUInt16:
    case vtUInt32: {
        // The low 32 bits whatever the type's width: a value out of the type's range stays visibly
        // wrong instead of becoming the nearest valid set-point; callers check ranges.
        if (std::isnan(v))
            return 0u;
        // Going through the unsigned type wraps modulo 2^32: -1.5 truncates to -1 and gives
        // 0xFFFFFFFF, and 300 stays 300 even for an 8-bit type.
        return static_cast<std::uint32_t>(static_cast<std::uint64_t>(truncatedToInt64(v)));
    }
    case vtFloat: {
        constexpr double kMax = std::numeric_limits<float>::max();
        // Finite values beyond the float range stop at its largest magnitude; infinities and NaN
        // pass through.
        const double clamped = std::isfinite(v) ? std::clamp(v, -kMax, kMax) : v;
        return bitsFromFloat(static_cast<float>(clamped));
    }
    default: return 0u;
    }
}

std::string LimitText(double limit, double multiplier)
{
    constexpr double kMax = std::numeric_limits<float>::max();
    // Unlike DoubleToRaw, overflow turns into a signed infinity here.
    const float single = std::isfinite(limit) && std::fabs(limit) > kMax
                             ? std::copysign(std::numeric_limits<float>::infinity(), float(limit))
                             : static_cast<float>(limit);
    const double scaled = RawToDouble(vtFloat, bitsFromFloat(single), multiplier);
    float shown = std::isfinite(scaled) && std::fabs(scaled) > kMax
                      ? std::copysign(std::numeric_limits<float>::infinity(), float(scaled))
                      : static_cast<float>(scaled);
    if (shown == 0.0f)
        shown = 0.0f; // no "-0"
    // Fixed notation of a float takes at most 39 digits before the point and 149 after it.
    std::array<char, 200> text{};
    // Without a precision, to_chars writes the fewest digits that read back as the same float, so
    // 0.1 prints as "0.1". It adds no terminator, hence the end pointer.
    const auto end = std::to_chars(text.data(), text.data() + text.size(), shown, std::chars_format::fixed).ptr;
    return std::string(text.data(), end);
}

} // namespace qel
