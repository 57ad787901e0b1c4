// Lines of H86 text: splitting, telling the record kinds apart, and making data and address records.
#pragma once
#include "plclink/link/base/Address.h"
#include "plclink/link/base/ByteArray.h"
#include "plclink/link/base/HexText.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plclink {

// The text's lines without their CR and LF (files come from Windows, and from elsewhere); a last line
// without an end counts.
std::vector<std::string_view> SplitLines(std::string_view text);

// The lines of SplitLines one at a time, for readers of large files.
class LineReader {
public:
    explicit LineReader(std::string_view text) : m_text(text) {}
    // The next line; false after the last.
    bool next(std::string_view& line)
    {
        if (m_start >= m_text.size())
            return false;
        std::size_t end = m_start;
        while (end < m_text.size() && m_text[end] != '\r' && m_text[end] != '\n')
            ++end;
        line = m_text.substr(m_start, end - m_start);
        // CR LF, LF and a lone CR each end one line.
        m_start = end + 1;
        if (end < m_text.size() && m_text[end] == '\r' && m_start < m_text.size() && m_text[m_start] == '\n')
            ++m_start;
        return true;
    }

private:
    std::string_view m_text;
    std::size_t m_start = 0;
};

// A record line as the readers take it: hex digits in lower case count as in upper case, as common
// H86 readers take them. The line itself when it holds no lower case or is no record (a note, which
// does not begin with ":"); else its upper-case copy, kept in `copy`.
std::string_view UpperCaseH86Line(std::string_view line, std::string& copy);

// The record a line holds, told by its characters 4-9 (address and type).
enum class H86Record {
    Data,            // type 00, any address
    ExtendedLinear,  // 04 at 0000: base = the 4 digits followed by 0000
    ExtendedSegment, // 02 at 0000: base = the 4 digits times 16
    Identity,        // CC at 0000
    CrcInfo,         // CC at 0010
    Skipped,         // anything else: start addresses, end of file, other types
};
H86Record ClassifyH86Line(std::string_view line);

// The value of a hex digit pair at the 0-based position; a character other than 0-9 and A-F counts 0,
// one past the end of the line too.
inline std::uint8_t HexPairAt(std::string_view line, std::size_t at)
{
    const auto digit = [&](std::size_t i) {
        return i < line.size() ? HexDigitValue(static_cast<unsigned char>(line[i])) : 0;
    };
    return static_cast<std::uint8_t>(digit(at) * 16 + digit(at + 1));
}

// Data bytes of a data record line, (length - 11) / 2; 0 for any other record.
int GetH86DataLength(std::string_view line);

// ":02000004" + the upper four of the address's eight hex digits + checksum.
std::string MakeExtendedLinearRecord(Address address);
// The data record of at most gH86LineLen bytes from the start of the array at the address's low 16 bits.
std::string MakeH86DataRecord(ByteView bytes, Address address);
// Appends the data record of all the bytes (at most 255) at the 16-bit address.
void AppendH86DataRecord(std::string& out, ByteView bytes, std::uint16_t address);

// Only the characters 0-9 and A-F are kept.
std::string KeepHexDigits(std::string_view text);

} // namespace plclink
