// What the download, the upload and the verify share about the data areas: their order, their names,
// where they lie in the controller, how their area code and address go on the wire, and who answered.
#pragma once
#include "plclink/link/base/Address.h"
#include "plclink/link/base/ByteArray.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/MemoryArea.h"
#include "plclink/link/context/LinkContext.h"
#include "plclink/link/protocol/ProtocolState.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace plclink {

struct DataAreaEntry {
    FileAreaIndex file;
    MemoryArea code;
    const char* name;
};

// File flash, user flash, data flash, memory retain, var retain, EEPROM/FRAM data, PLC parameter data:
// the order of every transfer and of the verify report.
extern const std::array<DataAreaEntry, 7> kDataAreas;

// The entry of a data area's code; nullptr for another code.
const DataAreaEntry* FindDataArea(MemoryArea code);
// The memory-map range of a data area's code.
const MemoryRange& RangeOfDataArea(MemoryArea code);

// The code a memory request carries: data flash as 2; in variants 1 and 2 the retain areas as 3.
std::int16_t WireAreaCode(ProtocolVariant variant, MemoryArea code);
// The address a memory request carries: the EEPROM/FRAM data by their offset from the area's base.
Address WireAddress(MemoryArea code, Address address);

// The file a variant-3 controller keeps its application in.
inline constexpr char kBootProjectName[] = "default.prg";

// The name field of the login reply: the whole text in variant 1.
std::string ControllerNameOf(ProtocolVariant variant, ByteArray loginReply);
bool StartsWith(const std::string& text, const std::string& prefix);

// What Build CRC Sum says of the range, as CRC text: nullopt when the controller does not offer it
// (status 50), an empty text when it did not answer.
std::optional<std::string> BuildCrcSumText(LinkContext& link, Address start, std::uint32_t count);

// The word of a Get CRC Sum reply text (numbered from 1), as 2W hex digits; empty past the reply.
std::string CrcSumWord(const std::string& replyText, int word, std::size_t wordSize);

} // namespace plclink
