/*
 * Holds the shared grammar of CSV data lines: recognising a block line, splitting fields, looking
 * up a type word, and encoding a value with its alignment. A value passes through the type lookup
 * first, since both its alignment and its encoding depend on the type. Numbers are parsed as
 * double, range-checked and stored low byte first. The functions keep no state between calls.
 */
#include "plclink/image/files/CsvValues.h"

#include "plclink/link/base/BitOps.h"
#include "plclink/link/base/HexText.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/TextHelpers.h"

#include <algorithm>
#include <cmath>

namespace plclink {

namespace {

struct TypeWord {
    const char* word;
    CsvType type;
};
constexpr TypeWord kTypeWords[] = {
    {"BOOL", CsvType::Bool}, {"BYTE", CsvType::Byte},   {"WORD", CsvType::Word},
    {"INT", CsvType::Int},   {"DWORD", CsvType::DWord}, {"DINT", CsvType::DInt},
    {"TIME", CsvType::Time}, {"REAL", CsvType::Real},   {"STRING", CsvType::String},
};

// The limits span signed and unsigned 32-bit numbers together, so both -1 and 4294967295 pass, and
// both give FFFFFFFFh.
constexpr double kLowest32 = -2147483648.0;
constexpr double kHighest32 = 4294967295.0;

ByteArray littleEndian(std::uint32_t value, int count)
{
    ByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    return bytes;
}

// Rounded half to even; nullopt beyond what a 32-bit pattern can come from.
std::optional<std::uint32_t> whole32(double value)
{
    const double whole = std::nearbyint(value);
    // Written as a negated range test so that NaN, for which every comparison is false, is refused
    // too.
    if (!(whole >= kLowest32 && whole <= kHighest32))
        return std::nullopt;
    // Converting a negative double straight to an unsigned type is undefined in C++; the detour
    // through 64 bits gives the two's complement pattern.
    return whole < 0 ? static_cast<std::uint32_t>(static_cast<std::int64_t>(whole)) : static_cast<std::uint32_t>(whole);
}

} // namespace

std::optional<std::string> CsvBlockRest(std::string_view line)
{
    // Blanks and case do not matter anywhere in the line: "Gox Data At f000" leaves "F000".
    std::string squeezed = UpperCase(line);
    std::erase(squeezed, ' ');
    if (!squeezed.starts_with(kCsvBlockKeyword))
        return std::nullopt;
    return squeezed.substr(kCsvBlockKeyword.size());
}

std::vector<std::string> SplitCsvFields(std::string_view line, const std::string& separator)
{
    std::vector<std::string> fields;
    // An empty separator would be found at the start position again and again and the loop would
    // never end, so the whole line becomes one field.
    if (separator.empty())
        return {std::string(line)};
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = line.find(separator, start);
        // Empty fields are kept, so positions stay fixed: "a;;b" gives three fields, and a
        // trailing separator adds an empty last one.
        fields.emplace_back(line.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos)
            return fields;
        start = at + separator.size();
    }
}

std::optional<CsvType> CsvTypeOfWord(const std::string& word)
{
    for (const TypeWord& t : kTypeWords)
        if (word == t.word)
            return t.type;
    return std::nullopt;
}

int CsvImageAlignment(CsvType type, ProtocolVariant protocolVariant)
{
    switch (type) {
    case CsvType::Word:
    case CsvType::Int: return 2;
    case CsvType::DWord:
    case CsvType::DInt:
    case CsvType::Time:
    case CsvType::Real: return protocolVariant == pvTricore ? 4 : 2;
    default: return 1;
    }
}

std::optional<ByteArray> EncodeCsvValue(CsvType type, std::string text, bool decimalComma)
{
    if (type == CsvType::String) {
        // Strings skip number parsing, so their commas survive, and a closing zero byte is added.
        // An empty text gives just that zero.
        ByteArray bytes = StringToBytes(text);
        bytes.push_back(0);
        return bytes;
    }
    if (decimalComma)
        std::replace(text.begin(), text.end(), ',', '.');
    const double value = Val(text);
    switch (type) {
    case CsvType::Bool: return ByteArray{std::uint8_t(value > 0 ? 1 : 0)};
    case CsvType::Byte: {
        const double whole = std::nearbyint(value);
        if (!(whole >= 0 && whole <= 255))
            return std::nullopt;
        return ByteArray{static_cast<std::uint8_t>(whole)};
    }
    case CsvType::Word:
    case CsvType::Int: {
        const std::optional<std::uint32_t> whole = whole32(value);
        return whole ? std::optional(littleEndian(*whole, 2)) : std::nullopt;
    }
    // Stores the bit pattern of the single-precision number, not its whole part: 1.0 is 3F800000h
    // and becomes 00 00 80 3F.
    case CsvType::Real: return littleEndian(static_cast<std::uint32_t>(SingleToLong(static_cast<float>(value))), 4);
    // DWORD, DINT and TIME share the plain 32-bit whole number.
    default: {
        const std::optional<std::uint32_t> whole = whole32(value);
        return whole ? std::optional(littleEndian(*whole, 4)) : std::nullopt;
    }
    }
}

} // namespace plclink
