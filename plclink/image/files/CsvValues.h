// The lines of CSV data files: block lines, fields, the value types and their bytes in the image.
#pragma once
#include "plclink/link/base/ByteArray.h"
#include "plclink/link/base/LinkState.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plclink {

// A block line: upper-cased and without blanks, it begins with this keyword.
inline constexpr std::string_view kCsvBlockKeyword = "GOXDATAAT";

// The text after the keyword when the line is a block line (upper case, blanks removed).
std::optional<std::string> CsvBlockRest(std::string_view line);
// The line's fields between the separators.
std::vector<std::string> SplitCsvFields(std::string_view line, const std::string& separator);

enum class CsvType { Bool, Byte, Word, Int, DWord, DInt, Time, Real, String };
// The type of an upper-cased type word; nullopt for a word not in the table.
std::optional<CsvType> CsvTypeOfWord(const std::string& word);

// Where a value starts in the image: a multiple of this (1 for none).
int CsvImageAlignment(CsvType type, ProtocolVariant protocolVariant);
// The bytes of the value text; nullopt for a value its type cannot hold. With decimalComma a ","
// in a number is read as the decimal point.
std::optional<ByteArray> EncodeCsvValue(CsvType type, std::string text, bool decimalComma);

} // namespace plclink
