// Tells whether the controller holds what the loaded file holds, by comparing CRCs: the controller's
// own for the program, Build CRC Sum for the data areas, a CRC of the read-back EEPROM/FRAM data.
#pragma once
#include "plclink/image/transfer/LoadedFile.h"
#include "plclink/link/base/Address.h"
#include "plclink/link/base/ByteArray.h"
#include "plclink/link/base/MemoryArea.h"
#include "plclink/link/context/LinkContext.h"
#include "plclink/link/protocol/ProtocolState.h"

#include <cstdint>
#include <string>

namespace plclink {

// The whole verify with its text report; true when every comparison agreed. A cancel gives false
// without a message.
bool VerifyFile(LinkContext& link, const LoadedFile& file);
// The CRC of the program area against the word of Get CRC Sum its start address chooses. When they
// differ, `failure` (when given) receives the report line: both CRCs and, read back in variants 1
// and 2, the address where the controller's bytes first differ.
bool VerifyApplicationCrc(LinkContext& link, const FileArea& program, std::string* failure = nullptr);
// One data area: its report line when the controller gave its CRC, with the address where its bytes
// first differ when the CRCs do. Only an area whose controller does not offer Build CRC Sum (status
// 50) counts as verified without a line.
bool VerifyMemoryArea(LinkContext& link, const LoadedFile& file, MemoryArea area, std::string& line);
// Reads `count` bytes from `start` and gives their image CRC as 4 bytes, least significant first;
// false when a piece is not answered or comes back of another length.
bool ComputeMemoryCrc(LinkContext& link, MemoryArea area, Address start, std::uint32_t count, ByteArray& crc);

} // namespace plclink
