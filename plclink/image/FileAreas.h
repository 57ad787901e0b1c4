// The nine file areas of the loaded file and what the last read found in it.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace plclink {

// One transfer area of the loaded file.
struct FileArea {
    double Length = 0;               // highest - lowest address + 1 of the area's data; 0 without data
    std::string CrcText;             // hex digits of the area's last W image bytes, lowest address first
    double StartAddress = 0xFFFFFFFF;  // lowest address of the area's data; FFFFFFFFh without data
    bool Enabled = false;            // the file option: the area takes part in reading, checks and downloads
    std::int16_t ImageArea = 0;      // gDlFile only: the image area of the last byte stored for it
    friend bool operator==(const FileArea&, const FileArea&) = default;
};

enum FileAreaIndex : std::size_t {
    faDl,
    faFileFlash,
    faUserFlash,
    faDataFlash,
    faMemRetain,
    faVarRetain,
    faEeprom,
    faPlcParameter,
    faAny,  // its Enabled switch is the any-file mode
    kFileAreaCount,
};
using FileAreaSet = std::array<FileArea, kFileAreaCount>;

// What a read found besides the areas.
struct LoadedFileInfo {
    bool hasRuntimeSystem = false;
    bool hasApplcData = false;
    std::string identity;
    std::array<std::int32_t, 3> crcInfo{};
    friend bool operator==(const LoadedFileInfo&, const LoadedFileInfo&) = default;
};

extern FileAreaSet gFileAreas;
inline FileArea& gDlFile = gFileAreas[faDl];
inline FileArea& gFileFlashFile = gFileAreas[faFileFlash];
inline FileArea& gUserFlashFile = gFileAreas[faUserFlash];
inline FileArea& gDataFlashFile = gFileAreas[faDataFlash];
inline FileArea& gMemRetainFile = gFileAreas[faMemRetain];
inline FileArea& gVarRetainFile = gFileAreas[faVarRetain];
inline FileArea& gEepromFile = gFileAreas[faEeprom];
inline FileArea& gPlcParameterFile = gFileAreas[faPlcParameter];
inline FileArea& gAnyFile = gFileAreas[faAny];

// gFileHasRuntimeSystem is shared state of the link; these three are the rest of the file's state.
extern bool gFileHasApplcData;
extern std::string gFileIdentity;
extern std::int32_t gCrcInfo1, gCrcInfo2, gCrcInfo3;

LoadedFileInfo CurrentLoadedFileInfo();
void StoreLoadedFileInfo(const LoadedFileInfo& info);

// True when each enabled area of the eight (gAnyFile aside) has data.
bool CheckFileAreasNotEmpty();

} // namespace plclink
