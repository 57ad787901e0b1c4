// What the last read found in the loaded file besides its nine areas (which are shared state).
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace plclink {

// What a read found besides the areas.
struct LoadedFileInfo {
    bool hasRuntimeSystem = false;
    bool hasApplcData = false;
    std::string identity;
    std::array<std::int32_t, 3> crcInfo{};
    friend bool operator==(const LoadedFileInfo&, const LoadedFileInfo&) = default;
};

// True when each enabled area of the eight (gAnyFile aside) has data.
bool CheckFileAreasNotEmpty();

} // namespace plclink
