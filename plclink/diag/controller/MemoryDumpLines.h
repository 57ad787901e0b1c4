// The memory window's lines as text: an address and sixteen bytes in the hex, ASCII or REAL view.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace plclink {

enum class DumpView { Hex, Asc, Real };

// "0001 0000": an address as the window writes it.
std::string DumpAddressText(std::uint32_t address);

using DumpBytes = std::array<std::uint8_t, 16>;
// One line of the display: the address and sixteen cells in the view; cells are "??" when not read.
std::string FormatDumpLine(std::uint32_t address, const DumpBytes* bytes, DumpView view);
// The column heads above the lines.
std::string DumpHeader();

} // namespace plclink
