// PlcLink's shared state as a whole: the four layers' state and the reset, for the few files that put
// all of it back. A file that only reads or writes state includes its layer's header.
#pragma once
#include "plclink/image/ImageState.h"
#include "plclink/lifecycle/AppState.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/ModuleStateReset.h"
#include "plclink/link/protocol/ProtocolState.h"

namespace plclink {

// Puts every module's state and every variable of the lists back to its start-up value.
inline void ResetGlobalState()
{
    // The modules first: closing a CAN driver looks at the settings it was opened with.
    RunModuleStateResets();
    gLinkState = {};
    gProtocolState = {};
    gImageState = {};
    gAppState = {};
}

} // namespace plclink
