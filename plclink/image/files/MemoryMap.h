// The controller's memory map as one value, so the file readers work on a copy of it.
#pragma once
#include "plclink/link/base/Address.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/MemoryArea.h"
#include "plclink/link/protocol/ProtocolState.h"

namespace plclink {

struct MemoryMap {
    MemoryRange boot, lzs, userProgram, userFlash, ram, data, memory, memoryRetain, varRetain, dataFlash, fileFlash,
        eeprom, applc, plcParameter;
};

// The map of the shared state (gBootArea ... gPlcParameterArea).
MemoryMap CurrentMemoryMap();

// base <= address < base + size; the address may lie past FFFFFFFFh, where an H86 record can reach.
inline bool InRange(const MemoryRange& range, std::uint64_t address)
{
    return range.Base <= address && address < std::uint64_t{range.Base} + range.Size;
}

// The area code of a controller address; `known` false for an address in no area, with the code
// 5 (RAM data) above or below all six program and flash bases and 0 between them.
struct AreaLookup {
    bool known = false;
    MemoryArea code = maRuntimeSystem;
    friend bool operator==(const AreaLookup&, const AreaLookup&) = default;
};
AreaLookup AreaOfAddress(const MemoryMap& map, ProtocolVariant protocolVariant, Address address);

// AreaOfAddress on the shared map in the variant given.
bool FindAreaOfAddress(ProtocolVariant variant, Address address, MemoryArea& code);

} // namespace plclink
