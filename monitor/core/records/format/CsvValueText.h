// The text of one recorded value in the CSV: the channel's type read from the value's 32 bits,
// integers in decimal and FLOAT with two decimals, as printf's "%u", "%d" and "%.2f" print them
// in the C locale; an unknown type gives no text.
#pragma once

#include <cstddef>
#include <cstdint>

namespace monitor::records {

// The longest text: the largest float's 39 digits, its sign and two decimals.
inline constexpr std::size_t kMaxCsvValueText = 48;

// Writes the text at out, which has room for kMaxCsvValueText characters; the end of the text.
char* PutCsvValueText(char* out, std::int32_t valType, std::uint32_t value);

} // namespace monitor::records
