// The image layer's shared state (file settings, the binary-file options, the kind of the loaded file, the
// bootstrap loader and its flash sectors), listed in ImageStateList.h.
#pragma once
#include "plclink/link/base/Address.h"

#include <cstdint>
#include <string>
#include <vector>

namespace plclink {

// The controller's flash sectors by ascending bounds: sector n covers bound n up to, not including,
// bound n + 1.
struct FlashSectorTables {
    std::vector<std::uint32_t> first;
    std::vector<std::uint32_t> second;
    int sectorCount = 0; // indexes looked at in both tables
    friend bool operator==(const FlashSectorTables&, const FlashSectorTables&) = default;
};

// Marks of the current file: the tables it was built for, one mark per index and table.
struct SectorMarks {
    FlashSectorTables tables;
    std::vector<bool> used1;
    std::vector<bool> used2;
    friend bool operator==(const SectorMarks&, const SectorMarks&) = default;
};

// gCurrentFile until a file is chosen or named.
inline constexpr char kUnchosenFile[] = "NONAME.H86";

#define PLCLINK_LAYER ImageState
#define PLCLINK_LAYER_STATE gImageState
#define PLCLINK_LAYER_LIST "plclink/image/ImageStateList.h"
#include "plclink/link/base/StateLayer.h"

} // namespace plclink
