// Record-level helpers of H86 files: the Intel-HEX checksum and the maker's 0xCC records.
#pragma once
#include "plclink/link/base/ByteArray.h"

#include <string>
#include <string_view>

namespace plclink {

// The record (":" and hex pairs) followed by its checksum as two hex digits.
std::string AppendHexChecksum(const std::string& record);
// Line ends (CR, LF) are ignored; any other character after the record's checksum fails the line.
// Lower-case hex digits read as 0. An empty line counts as correct.
bool IsHexChecksumOk(std::string_view line);
// The identity record (type 0xCC at 0000) of the first 16 characters of the identity.
std::string MakeIdentityRecord(const std::string& identity);
// The signature-information record (type 0xCC at 0010) of at most 16 bytes, padded with 00 bytes.
std::string MakeCrcInfoRecord(ByteView bytes);

} // namespace plclink
