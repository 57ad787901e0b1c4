// H86 text for the image tests: records built from their fields, joined into files.
#pragma once
#include "plclink/link/base/ByteArray.h"
#include "plclink/link/base/H86Records.h"
#include "plclink/link/base/HexText.h"

#include <initializer_list>
#include <string>

namespace plclink::testing {

inline std::string record(std::uint16_t address, std::uint8_t type, const ByteArray& data)
{
    return AppendHexChecksum(":" + FormatHex(static_cast<std::int32_t>(data.size()), 2) + FormatHex(address, 4) +
                             FormatHex(type, 2) + BytesToHexString(data));
}
inline std::string dataRecord(std::uint16_t address, const ByteArray& data) { return record(address, 0x00, data); }
inline std::string linearBase(std::uint16_t upper) { return record(0, 0x04, {std::uint8_t(upper >> 8), std::uint8_t(upper)}); }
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

} // namespace plclink::testing
