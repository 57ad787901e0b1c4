// The protocol layer's shared state (the session, the loaded file's transfer areas and settings, what
// the controller told, the modes and service switches, the CRC and tool-tip settings), listed in
// ProtocolStateList.h.
#pragma once
#include "plclink/link/base/Address.h"
#include "plclink/link/base/ByteArray.h"
#include "plclink/link/base/MemoryArea.h"

#include <array>
#include <cstdint>
#include <string>

namespace plclink {

// One memory area of the controller.
struct MemoryRange {
    Address Base = 0;
    std::uint32_t Size = 0;
    friend bool operator==(const MemoryRange&, const MemoryRange&) = default;
};

// What the controller's identities hold while it has told none.
inline constexpr char kNoIdentity[] = "NoIdentity";
// How a safety controller's name and identity begin.
inline constexpr char kSafetyNamePrefix[] = "QM9";
// How the name begins that a controller tells while only its bootloader runs.
inline constexpr char kBootloaderName[] = "BOOTLD";

// Entry 0 the rate in use when a login scan begins, entries 1-5 the other rates in the order they are tried.
using LoginBaudList = std::array<std::string, 6>;

// One transfer area of the loaded file.
struct FileArea {
    std::uint32_t Length = 0;               // highest - lowest address + 1 of the area's data; 0 without data
    std::string CrcText;                    // hex digits of the area's last W image bytes, lowest address first
    Address StartAddress = 0xFFFFFFFF;      // lowest address of the area's data; FFFFFFFFh without data
    bool Enabled = false;                   // the file option: the area takes part in reading, checks and downloads
    MemoryArea ImageArea = maRuntimeSystem; // gDlFile only: the image area of the last byte stored for it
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
    faAny, // its Enabled switch is the any-file mode
    kFileAreaCount,
};
using FileAreaSet = std::array<FileArea, kFileAreaCount>;

// The areas of a file not yet loaded: only the program area takes part in transfers.
inline FileAreaSet StartFileAreas()
{
    FileAreaSet areas{};
    areas[faDl].Enabled = true;
    return areas;
}

#define PLCLINK_LAYER ProtocolState
#define PLCLINK_LAYER_STATE gProtocolState
#define PLCLINK_LAYER_LIST "plclink/link/protocol/ProtocolStateList.h"
#include "plclink/link/base/StateLayer.h"

// The file areas by name.
inline FileArea& gDlFile = gFileAreas[faDl];
inline FileArea& gFileFlashFile = gFileAreas[faFileFlash];
inline FileArea& gUserFlashFile = gFileAreas[faUserFlash];
inline FileArea& gDataFlashFile = gFileAreas[faDataFlash];
inline FileArea& gMemRetainFile = gFileAreas[faMemRetain];
inline FileArea& gVarRetainFile = gFileAreas[faVarRetain];
inline FileArea& gEepromFile = gFileAreas[faEeprom];
inline FileArea& gPlcParameterFile = gFileAreas[faPlcParameter];
inline FileArea& gAnyFile = gFileAreas[faAny];

} // namespace plclink
