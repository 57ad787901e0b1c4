// The kinds of controller memory: the codes of the memory image, the loaded file's areas and the
// controller's memory services.
#pragma once

#include <cstdint>

namespace plclink {

// The values are the codes the controller and the stored files use.
enum MemoryArea : std::int16_t {
    maRuntimeSystem = 0,
    maApplicationProgram = 1,
    maUserFlash = 2,
    maNone = 3,
    maEeprom = 4,
    maRamData = 5,
    maApplicationData = 6,
    maDataFlash = 7,
    maFileFlash = 8,
    maBootloader = 9,
    maMemoryRetain = 10,
    maVarRetain = 11,
    maPlcParameter = 12,
    maUnknownArea = 13,
};

} // namespace plclink
