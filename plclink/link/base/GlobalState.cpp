#include "plclink/link/base/GlobalState.h"

#include <array>
#include <vector>

namespace plclink {

LinkState gLinkState;
ProtocolState gProtocolState;
ImageState gImageState;
AppState gAppState;

namespace {

std::array<std::vector<void (*)()>, kStateLayerCount>& moduleResets()
{
    static std::array<std::vector<void (*)()>, kStateLayerCount> resets;
    return resets;
}

} // namespace

ModuleStateReset::ModuleStateReset(StateLayer layer, void (*reset)())
{
    moduleResets()[static_cast<std::size_t>(layer)].push_back(reset);
}

void ResetGlobalState()
{
    // The modules first: closing a CAN driver looks at the settings it was opened with.
    for (const auto& layer : moduleResets())
        for (void (*reset)() : layer)
            reset();
    gLinkState = {};
    gProtocolState = {};
    gImageState = {};
    gAppState = {};
}

} // namespace plclink
