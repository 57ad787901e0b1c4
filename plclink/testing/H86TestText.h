// H86 text for the image tests: records built from their fields, joined into files.
#pragma once
#include "plclink/image/files/H86Lines.h"
#include "plclink/image/files/H86Records.h"
#include "plclink/link/base/ByteArray.h"
#include "plclink/link/base/HexText.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace plclink::test {

inline std::string record(std::uint16_t address, std::uint8_t type, const ByteArray& data)
{
    return AppendHexChecksum(":" + FormatHex(static_cast<std::int32_t>(data.size()), 2) + FormatHex(address, 4) +
                             FormatHex(type, 2) + BytesToHexString(data));
}
inline std::string dataRecord(std::uint16_t address, const ByteArray& data) { return record(address, 0x00, data); }
inline std::string linearBase(std::uint16_t upper)
{
    return record(0, 0x04, {std::uint8_t(upper >> 8), std::uint8_t(upper)});
}
inline std::string segmentBase(std::uint16_t segment)
{
    return record(0, 0x02, {std::uint8_t(segment >> 8), std::uint8_t(segment)});
}
inline const std::string kEndRecord = ":00000001FF";

// The lines, each ended by CR LF.
inline std::string h86(std::initializer_list<std::string> lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// The text with each data record that stays in its 64 KB block split into records of one byte at their
// own addresses (records in upper-case digits; the others as they are): what the reader makes of
// single bytes against the runs it takes at once.
inline std::string oneByteRecords(std::string_view text)
{
    std::string out;
    LineReader lines(text);
    for (std::string_view line; lines.next(line);) {
        const int count = GetH86DataLength(line);
        const bool plain = ClassifyH86Line(line) == H86Record::Data &&
                           line.find_first_not_of("0123456789ABCDEF", 1) == std::string_view::npos;
        const std::uint32_t address =
            plain ? static_cast<std::uint32_t>(std::stoul(std::string(line.substr(3, 4)), nullptr, 16)) : 0;
        if (!plain || address + static_cast<std::uint32_t>(count) > 0x10000) {
            out.append(line).append("\r\n");
            continue;
        }
        for (int i = 0; i < count; ++i)
            out += dataRecord(static_cast<std::uint16_t>(address + static_cast<std::uint32_t>(i)),
                              {HexPairAt(line, 9 + 2 * static_cast<std::size_t>(i))}) +
                   "\r\n";
    }
    return out;
}

} // namespace plclink::test
