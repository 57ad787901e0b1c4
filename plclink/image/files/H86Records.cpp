#include "plclink/image/files/H86Records.h"

#include "plclink/link/base/HexText.h"

namespace plclink {

namespace {

constexpr std::size_t kIdentityMaxChars = 16;
constexpr std::size_t kCrcInfoBytes = 16;

// Sum of the hex pairs that start at the 0-based positions 1, 3, ... before `end`.
unsigned sumOfPairs(std::string_view record, std::size_t end)
{
    const auto digit = [&](std::size_t i) { return HexDigitValue(static_cast<unsigned char>(record[i])); };
    unsigned sum = 0;
    // A pair cut by the end of the record reads as its one digit, as HexToByte pads it.
    for (std::size_t i = 1; i < end; i += 2)
        sum += static_cast<unsigned>(i + 1 < record.size() ? digit(i) * 16 + digit(i + 1) : digit(i));
    return sum;
}

unsigned checksumValueOf(unsigned sum) { return (256 - sum % 256) % 256; }

std::string checksumOf(unsigned sum) { return FormatHex(static_cast<std::int32_t>(checksumValueOf(sum)), 2); }

} // namespace

std::string AppendHexChecksum(const std::string& record)
{
    return record + checksumOf(sumOfPairs(record, record.size()));
}

bool IsHexChecksumOk(std::string_view line)
{
    std::string_view record = line;
    while (!record.empty() && (record.back() == '\r' || record.back() == '\n'))
        record.remove_suffix(1);
    const auto digit = [&](std::size_t i) {
        return static_cast<unsigned>(HexDigitValue(static_cast<unsigned char>(record[i])));
    };
    // A record is ":", length, 2 offset bytes, type, the data and the checksum; characters beyond that
    // would otherwise slip through, since only the last two characters are compared.
    if (record.size() >= 3 && IsHexDigit(record[1]) && IsHexDigit(record[2]) &&
        record.size() > 11 + 2 * static_cast<std::size_t>(digit(1) * 16 + digit(2)))
        return false;
    // The last two characters, a single one read as its one digit, none as 00.
    const std::size_t checksumAt = record.size() >= 2 ? record.size() - 2 : 0;
    const unsigned given = record.size() >= 2   ? digit(checksumAt) * 16 + digit(checksumAt + 1)
                           : record.size() == 1 ? digit(0)
                                                : 0;
    return checksumValueOf(sumOfPairs(record, checksumAt)) == given;
}

std::string MakeIdentityRecord(const std::string& identity)
{
    ByteArray bytes = StringToBytes(identity);
    if (bytes.size() > kIdentityMaxChars)
        bytes.resize(kIdentityMaxChars);
    std::string record(":");
    record += FormatHex(static_cast<std::int32_t>(bytes.size()), 2);
    record += "0000CC";
    record += BytesToHexString(bytes);
    return AppendHexChecksum(record);
}

std::string MakeCrcInfoRecord(ByteView bytes)
{
    const ByteView used = bytes.first(std::min(bytes.size(), kCrcInfoBytes));
    std::string record = ":100010CC" + BytesToHexString(used);
    for (std::size_t i = used.size(); i < kCrcInfoBytes; ++i)
        record += "00";
    return AppendHexChecksum(record);
}

} // namespace plclink
