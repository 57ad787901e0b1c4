/*
 * Formats an address and its sixteen bytes as one display line. In all three views the line has 14
 * columns of address and 48 of cells, and the editor's caret arithmetic depends on these widths.
 */
#include "plclink/diag/controller/MemoryDumpLines.h"

#include "plclink/link/base/BitOps.h"
#include "plclink/link/base/ByteArray.h"
#include "plclink/link/base/HexText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace plclink {

namespace {

// "0.000E+0#" with a place for the sign.
std::string realText(float value)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? " NaN" : (value > 0 ? " Inf" : "-Inf");
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.3E", static_cast<double>(value));
    std::string text = digits;
    const std::size_t e = text.find('E');
    std::string exponent = text.substr(e + 2);
    // Leading zeros of the exponent go but its last digit stays: "1.500E+03" becomes "1.500E+3",
    // and "00" becomes "0".
    exponent.erase(0, std::min(exponent.find_first_not_of('0'), exponent.size() - 1));
    text = text.substr(0, e + 2) + exponent;
    return value >= 0 ? " " + text : text;
}

std::string unreadCells()
{
    std::string cells;
    for (int i = 0; i < 16; ++i)
        cells += "?? ";
    return cells;
}

} // namespace

std::string DumpAddressText(std::uint32_t address)
{
    const std::string digits = FormatHex(static_cast<std::int32_t>(address), 8);
    return digits.substr(0, 4) + " " + digits.substr(4);
}

std::string FormatDumpLine(std::uint32_t address, const DumpBytes* bytes, DumpView view)
{
    // Two blanks, nine characters of address and " : " put the first cell at column 14.
    std::string line = "  " + DumpAddressText(address) + " : ";
    if (!bytes)
        return line + unreadCells();
    const DumpBytes& b = *bytes;
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (view == DumpView::Hex)
            line += FormatHex(b[i], 2) + " ";
        else if (view == DumpView::Asc)
            line += b[i] >= 32 && b[i] <= 126 ? std::string(1, static_cast<char>(b[i])) + "  " : "   ";
    }
    if (view == DumpView::Real)
        for (std::size_t group = 0; group < 4; ++group) {
            // The lowest byte comes first: 00 00 80 3F is 3F800000, shown as " 1.000E+0". Padded
            // to 11 columns plus a blank, four values fill the same 48 columns as sixteen hex
            // cells.
            std::string cell = realText(LongToSingle(ReadDWordLE(ByteView(b).subspan(group * 4))));
            cell.resize(11, ' ');
            line += cell + " ";
        }
    return line;
}

// Each head stands over the second digit of its hex cell, the first at column 15.
std::string DumpHeader() { return "   Address     0  1  2  3  4  5  6  7  8  9  A  B  C  D  E  F"; }

} // namespace plclink
