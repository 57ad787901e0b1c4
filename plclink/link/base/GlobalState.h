// PlcLink's shared state: the settings and flags that the link core, the transfer engine, the diagnosis
// windows and the main window read and write, listed once a layer in <Layer>StateList.h.
#pragma once
#include "plclink/link/base/ByteArray.h"

#include <array>
#include <cstdint>
#include <string>

namespace plclink {

// One memory area of the controller (unsigned 32-bit values carried in doubles).
struct MemoryRange {
    double Base = 0;
    double Size = 0;
    friend bool operator==(const MemoryRange&, const MemoryRange&) = default;
};

// One transfer area of the loaded file.
struct FileArea {
    double Length = 0;                // highest - lowest address + 1 of the area's data; 0 without data
    std::string CrcText;              // hex digits of the area's last W image bytes, lowest address first
    double StartAddress = 0xFFFFFFFF; // lowest address of the area's data; FFFFFFFFh without data
    bool Enabled = false;             // the file option: the area takes part in reading, checks and downloads
    std::int16_t ImageArea = 0;       // gDlFile only: the image area of the last byte stored for it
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

// Entry 0 the rate in use when a login scan begins, entries 1-5 the other rates in the order they are tried.
using LoginBaudList = std::array<std::string, 6>;

// Step codes of ShowTransferProgress.
enum ProgressStep : std::uint8_t {
    psEraseStart = 1,
    psEraseEnd = 2,
    psLoadStart = 3,
    psAdvance = 4,
    psEnd = 5,
};

// Message-box result codes: the values of AskUser and of gAutoAnswer.
enum MsgBoxResult : int {
    mbNone = 0,
    mbOK = 1,
    mbCancel = 2,
    mbAbort = 3,
    mbRetry = 4,
    mbIgnore = 5,
    mbYes = 6,
    mbNo = 7,
};

// The link that gInterface selects; the numbers are those of DOWNLOAD.CFG and the command words.
enum LinkInterface : std::uint8_t {
    ifRs232 = 0,
    ifUsb = 1, // a USB virtual COM port
    ifCan = 2,
};

// The protocol variant by its menu entry; the numbers are those of "/LZSVERSION=".
enum ProtocolVariant : std::uint8_t {
    pvVorplex = 1, // "Vorplex V2.1"
    pvC167 = 2,    // "CoDeSys V2.3 C167"
    pvTricore = 3, // "CoDeSys V2.3 Tricore"
};

// The shared state in one struct a layer, each field with its start-up value; a reset assigns the
// structs their defaults, lowest layer first.
#define PLCLINK_STATE(type, name, value) type name = value;
struct LinkState {
#include "plclink/link/base/LinkStateList.h"
    friend bool operator==(const LinkState&, const LinkState&) = default;
};
struct ProtocolState {
#include "plclink/link/base/ProtocolStateList.h"
    friend bool operator==(const ProtocolState&, const ProtocolState&) = default;
};
struct ImageState {
#include "plclink/link/base/ImageStateList.h"
    friend bool operator==(const ImageState&, const ImageState&) = default;
};
struct AppState {
#include "plclink/link/base/AppStateList.h"
    friend bool operator==(const AppState&, const AppState&) = default;
};
#undef PLCLINK_STATE

extern LinkState gLinkState;
extern ProtocolState gProtocolState;
extern ImageState gImageState;
extern AppState gAppState;

// Every variable keeps its name as a reference to its field.
#define PLCLINK_STATE(type, name, value) inline type& name = PLCLINK_LAYER_STATE.name;
#define PLCLINK_LAYER_STATE gLinkState
#include "plclink/link/base/LinkStateList.h"
#undef PLCLINK_LAYER_STATE
#define PLCLINK_LAYER_STATE gProtocolState
#include "plclink/link/base/ProtocolStateList.h"
#undef PLCLINK_LAYER_STATE
#define PLCLINK_LAYER_STATE gImageState
#include "plclink/link/base/ImageStateList.h"
#undef PLCLINK_LAYER_STATE
#define PLCLINK_LAYER_STATE gAppState
#include "plclink/link/base/AppStateList.h"
#undef PLCLINK_LAYER_STATE
#undef PLCLINK_STATE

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

// RS232 and USB both carry the serial block frames; only CAN does not.
inline bool OnSerialInterface() { return gInterface == ifRs232 || gInterface == ifUsb; }

// A module that keeps state of its own registers how to put it back, with one of these at namespace
// scope; ResetGlobalState runs every registered hook.
class ModuleStateReset {
public:
    explicit ModuleStateReset(void (*reset)());
};

// Puts every module's state and every variable of the list back to its start-up value.
void ResetGlobalState();

} // namespace plclink
