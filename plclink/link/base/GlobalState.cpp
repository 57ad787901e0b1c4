#include "plclink/link/base/GlobalState.h"

namespace plclink {

void ResetGlobalState()
{
    // The modules first: closing a CAN driver looks at the settings it was opened with.
    RunModuleStateResets();
    gLinkState = {};
    gProtocolState = {};
    gImageState = {};
    gAppState = {};
}

} // namespace plclink
