// PlcLink's shared state: the settings and flags that the link core, the transfer engine, the diagnosis
// windows and the main window read and write, listed once in GlobalStateList.h.
#pragma once
#include <cstdint>
#include <string>

namespace plclink {

// One memory area of the controller (unsigned 32-bit values carried in doubles).
struct MemoryRange {
    double Base = 0;
    double Size = 0;
};

// One transfer area of the loaded file: the span of its data, the signature digits of its last line,
// whether it takes part in transfers, and (the program area only) the image area its last byte went to.
struct FileArea {
    double Length = 0;
    std::string CrcText;
    double StartAddress = 4294967295.0;
    bool Enabled = false;
    std::int16_t ImageArea = 0;
};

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

#define PLCLINK_STATE(type, name, value) extern type name;
#include "plclink/link/base/GlobalStateList.h"
#undef PLCLINK_STATE

// A module that keeps state of its own registers how to put it back, with one of these at namespace
// scope; ResetGlobalState runs every registered hook.
class ModuleStateReset {
public:
    explicit ModuleStateReset(void (*reset)());
};

// Puts every module's state and every variable of the list back to its start-up value.
void ResetGlobalState();

} // namespace plclink
