/*
 * Finds the memory area that holds a controller address. The shared area ranges are copied into
 * one MemoryMap value, and the lookup tests them one after another, the first hit deciding. The
 * order of the tests therefore settles overlapping ranges, and an address outside them still gets
 * a fallback code.
 */
#include "plclink/image/files/MemoryMap.h"

#include "plclink/link/base/LinkState.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/services/MemoryImage.h"

#include <algorithm>
#include <array>

namespace plclink {

MemoryMap CurrentMemoryMap()
{
    // The values go in by position and must follow the member order of MemoryMap; as the members
    // share one type, two swapped entries would still compile.
    return {gBootArea,      gLzsArea,    gUserProgramArea,  gUserFlashArea,   gRamArea,
            gDataArea,      gMemoryArea, gMemoryRetainArea, gVarRetainArea,   gDataFlashArea,
            gFileFlashArea, gEepromArea, gApplcArea,        gPlcParameterArea};
}

AreaLookup AreaOfAddress(const MemoryMap& map, ProtocolVariant protocolVariant, Address address)
{
    const auto in = [address](const MemoryRange& range) { return InRange(range, address); };
    if (in(map.boot))
        return {true, maBootloader};
    if (in(map.lzs))
        return {true, maRuntimeSystem};
    if (in(map.userProgram))
        return {true, maApplicationProgram};
    // In variant 3 the file flash is part of the data flash.
    if (in(map.fileFlash))
        return {true, protocolVariant == pvTricore ? maDataFlash : maFileFlash};
    if (in(map.userFlash))
        return {true, maUserFlash};
    if (in(map.dataFlash))
        return {true, maDataFlash};
    // The ranges inside RAM are tested before the rest of it becomes RAM data. The two retain
    // ranges are tested again further down, for maps that place them outside RAM.
    if (in(map.ram)) {
        if (in(map.data))
            return {true, maApplicationData};
        if (in(map.memoryRetain))
            return {true, maMemoryRetain};
        if (in(map.varRetain))
            return {true, maVarRetain};
        return {true, maRamData};
    }
    if (in(map.memoryRetain))
        return {true, maMemoryRetain};
    if (in(map.varRetain))
        return {true, maVarRetain};
    if (in(map.eeprom))
        return {true, maEeprom};
    if (in(map.plcParameter))
        return {true, maPlcParameter};
    const std::array<Address, 6> bases{map.boot.Base,      map.lzs.Base,       map.userProgram.Base,
                                       map.fileFlash.Base, map.userFlash.Base, map.dataFlash.Base};
    // With bases from 1000h to 8000h, 800h and 9000h give maRamData and 5000h gives
    // maRuntimeSystem. The comparisons are strict, so an address equal to the lowest or highest
    // base counts as between.
    const bool aboveAll = std::all_of(bases.begin(), bases.end(), [address](Address b) { return address > b; });
    const bool belowAll = std::all_of(bases.begin(), bases.end(), [address](Address b) { return address < b; });
    return {false, aboveAll || belowAll ? maRamData : maRuntimeSystem};
}

bool FindAreaOfAddress(ProtocolVariant variant, Address address, MemoryArea& code)
{
    const AreaLookup found = AreaOfAddress(CurrentMemoryMap(), variant, address);
    // Set even when the result is false, so only the return value tells a real hit from the
    // fallback.
    code = found.code;
    return found.known;
}

} // namespace plclink
