/*
 * Takes H86 text apart and puts records together. Lines are classified by fixed character columns,
 * without checking their checksum, and records are built with the checksum that closes them.
 */
#include "plclink/image/files/H86Lines.h"

#include "plclink/image/ImageState.h"
#include "plclink/image/files/H86Records.h"
#include "plclink/link/base/HexText.h"

#include <algorithm>

namespace plclink {

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

char* putHexByte(char* at, unsigned value)
{
    at[0] = kDigits[(value >> 4) & 0xF];
    at[1] = kDigits[value & 0xF];
    return at + 2;
}

} // namespace

std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    LineReader reader(text);
    for (std::string_view line; reader.next(line);)
        lines.push_back(line);
    return lines;
}

// The result views either the line itself or the caller's copy, so both must live as long as it is
// used. Lines without small letters cost no copying.
std::string_view UpperCaseH86Line(std::string_view line, std::string& copy)
{
    const auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
    if (!line.starts_with(':') || std::ranges::none_of(line, lower))
        return line;
    copy.assign(line);
    for (char& c : copy)
        if (lower(c))
            c = static_cast<char>(c - 'a' + 'A');
    return copy;
}

H86Record ClassifyH86Line(std::string_view line)
{
    if (line.size() < 9)
        return H86Record::Skipped;
    // After the colon and two count digits come four address digits and two type digits. The key
    // joins address and type, so special records count as such only at their expected address.
    const std::string_view key = line.substr(3, 6);
    if (key == "000004")
        return H86Record::ExtendedLinear;
    if (key == "000002")
        return H86Record::ExtendedSegment;
    if (key == "0000CC")
        return H86Record::Identity;
    if (key == "0010CC")
        return H86Record::CrcInfo;
    return line.substr(7, 2) == "00" ? H86Record::Data : H86Record::Skipped;
}

int GetH86DataLength(std::string_view line)
{
    if (ClassifyH86Line(line) != H86Record::Data || line.size() < 11)
        return 0;
    // The 11 characters are the colon, count, address, type and checksum. The length comes from
    // the line itself, not its count field: 43 characters hold 16 bytes.
    return static_cast<int>((line.size() - 11) / 2);
}

std::string MakeExtendedLinearRecord(Address address)
{
    // Only the upper half of the address goes in: F0000000h gives ":02000004F000" before the
    // checksum.
    return AppendHexChecksum(":02000004" + FormatHex(static_cast<std::int32_t>(address >> 16), 4));
}

std::string MakeH86DataRecord(ByteView bytes, Address address)
{
    std::string record;
    // Bytes beyond the configured line length are dropped, so a caller has to advance by no more
    // than that. The upper address half belongs in an extended linear record.
    AppendH86DataRecord(record,
                        bytes.first(std::min(bytes.size(), static_cast<std::size_t>(std::max<int>(gH86LineLen, 0)))),
                        static_cast<std::uint16_t>(address));
    return record;
}

// The count field has two digits, so pass at most 255 bytes.
void AppendH86DataRecord(std::string& out, ByteView bytes, std::uint16_t address)
{
    const auto count = static_cast<unsigned>(bytes.size());
    unsigned sum = count + (address >> 8) + (address & 0xFFu);
    // Written in place: a converter makes millions of these, and growing the text a character at a
    // time costs more than the digits themselves.
    const std::size_t at = out.size();
    out.resize(at + 11 + 2 * bytes.size());
    char* p = out.data() + at;
    *p++ = ':';
    p = putHexByte(p, count);
    p = putHexByte(p, address >> 8);
    p = putHexByte(p, address);
    *p++ = '0';
    *p++ = '0';
    for (const std::uint8_t b : bytes) {
        p = putHexByte(p, b);
        sum += b;
    }
    // The checksum brings the sum of all record bytes to 0 modulo 256: the single byte 01h at
    // address 0 sums to 2 and gives FEh. The outer mask turns 100h into 00 when the sum is already
    // 0.
    putHexByte(p, (0x100 - (sum & 0xFF)) & 0xFF);
}

std::string KeepHexDigits(std::string_view text)
{
    std::string kept;
    // Small letters are dropped as well, so the text must be in upper case beforehand, as block
    // line texts are.
    for (const char c : text)
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))
            kept.push_back(c);
    return kept;
}

} // namespace plclink
