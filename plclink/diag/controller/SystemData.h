// The controller's system data block and communication settings block, field by field, as the
// "System Data" window shows them; read inside the controller connection that the caller holds.
#pragma once
#include "plclink/link/base/Address.h"
#include "plclink/link/base/ByteArray.h"
#include "plclink/link/context/LinkContext.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace plclink {

// A caption and the text of its value field, in the window's order.
using SystemDataField = std::pair<std::string, std::string>;

struct SystemDataFields {
    std::vector<SystemDataField> basics; // the system data block, then the four application fields
    std::vector<SystemDataField> can;
    std::vector<SystemDataField> rs232;
    bool anyBlockRead = false;
};

// The 128 bytes of area 5 at the address; nothing for address 0 or a failed read.
std::optional<ByteArray> ReadSystemBlock(LinkContext& link, Address address, std::int16_t length);

// count bytes of a block from the offset; bytes past the end of a short answer read as 0.
ByteArray SystemBlockBytes(const ByteArray& block, std::size_t offset, std::size_t count);

// The fields of the two blocks (each empty when not read); the four application fields are filled
// only for a safety controller checked with CRC, and are captioned "Unused" otherwise.
SystemDataFields SystemDataFromBlocks(const std::optional<ByteArray>& systemData,
                                      const std::optional<ByteArray>& commSettings, bool safetyWithCrc);

// Reads the identity, the map and both blocks; anyBlockRead false when the identity, the map or
// both blocks could not be read. gBusy is held from the first block read to the end.
SystemDataFields FillSystemData(LinkContext& link);

} // namespace plclink
