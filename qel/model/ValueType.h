// Value types of the data model and the conversions between stored 32-bit values, text and
// scaled numbers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qel {

enum TValType : std::int32_t {
    vtUnknown = -1,
    vtBool = 0,
    vtInt8 = 1,
    vtInt16 = 2,
    vtInt32 = 3,
    vtUInt8 = 4,
    vtUInt16 = 5,
    vtUInt32 = 6,
    vtFloat = 7,
};

constexpr bool isUnsignedValType(TValType t) { return t == vtBool || t == vtUInt8 || t == vtUInt16 || t == vtUInt32; }
constexpr bool isSignedValType(TValType t) { return t == vtInt8 || t == vtInt16 || t == vtInt32; }

// The type named by the text (blanks and control characters around it ignored, case-sensitive);
// vtUnknown for anything else.
TValType StrToValType(std::string_view text);

// "%u" for unsigned types, "%d" for signed ones, "%.Nf" for FLOAT with N = decimals limited to
// 0..5, empty for an unknown type.
std::string GetValTypeFormat(TValType type, int decimals);

// Normalises value in place (bool to 0/1, sign extension of INT8/INT16, low bits of UINT8/UINT16)
// and formats it with format. FLOAT bits stay as they are. Unknown type or empty format: empty text.
std::string ValueToText(TValType type, std::uint32_t& value, std::string_view format);

// The stored value read by its type, times multiplier; 0 for an unknown type.
double RawToDouble(TValType type, std::uint32_t raw, double multiplier);

// The stored value for value / multiplier (a multiplier of 0 counts as 1). Integer types truncate
// toward zero and keep the low 32 bits (-2.7 gives 0xFFFFFFFE, 300 for UINT8 gives 300), with no
// range check; NaN gives 0, quotients beyond the 64-bit range saturate there first. BOOL: 1 for a
// quotient above 0.
// FLOAT: single precision, finite quotients beyond its range saturate at the largest float.
std::uint32_t DoubleToRaw(TValType type, double value, double multiplier);

// A limit as the pages show it: rounded to single precision (beyond its range an infinity, as
// the FPU rounds it), times multiplier, written in the fewest decimals that read back as the same
// single-precision number: 100 gives "100", 3.3 "3.3", never "3.29999995".
std::string LimitText(double limit, double multiplier);

// The bits of a single-precision number and back.
float floatFromBits(std::uint32_t bits);
std::uint32_t bitsFromFloat(float value);

} // namespace qel
