#include "plclink/link/base/GlobalState.h"

#include <vector>

namespace plclink {

LinkState gLinkState;
ProtocolState gProtocolState;
ImageState gImageState;
AppState gAppState;

namespace {

std::vector<void (*)()>& moduleResets()
{
    static std::vector<void (*)()> resets;
    return resets;
}

} // namespace

ModuleStateReset::ModuleStateReset(void (*reset)()) { moduleResets().push_back(reset); }

void ResetGlobalState()
{
    // The modules first: closing a CAN driver looks at the settings it was opened with.
    for (void (*reset)() : moduleResets())
        reset();
    gLinkState = {};
    gProtocolState = {};
    gImageState = {};
    gAppState = {};
}

} // namespace plclink
