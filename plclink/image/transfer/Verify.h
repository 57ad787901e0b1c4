// Tells whether the controller holds what the loaded file holds, by comparing CRCs: the controller's
// own for the program, Build CRC Sum for the data areas, a CRC of the read-back EEPROM/FRAM data.
#pragma once
#include "plclink/link/base/Address.h"
#include "plclink/link/base/ByteArray.h"
#include "plclink/link/base/MemoryArea.h"

#include <cstdint>
#include <string>

namespace plclink {

// The whole verify with its text report; true when every comparison agreed. A cancel gives false
// without a message.
bool VerifyFile();
// The CRC of gDlFile's program against the word of Get CRC Sum its start address chooses.
bool VerifyApplicationCrc();
// One data area: its report line when the controller gave its CRC. Only an area whose controller
// does not offer Build CRC Sum (status 50) counts as verified without a line.
bool VerifyMemoryArea(MemoryArea area, std::string& line);
// Reads `count` bytes from `start` and gives their image CRC as 4 bytes, least significant first;
// false when a piece is not answered or comes back of another length.
bool ComputeMemoryCrc(MemoryArea area, Address start, std::uint32_t count, ByteArray& crc);

} // namespace plclink
