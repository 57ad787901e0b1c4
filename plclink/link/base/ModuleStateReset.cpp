/*
 * Collects the reset hooks of the modules in one list per StateLayer and runs them layer by layer,
 * within a layer in the order they registered.
 */
#include "plclink/link/base/ModuleStateReset.h"

#include <array>
#include <vector>

namespace plclink {

namespace {

std::array<std::vector<void (*)()>, kStateLayerCount>& moduleResets()
{
    // Being local to the function, the table is built on first use, so static objects in other
    // source files can register before this file's own statics are initialised.
    static std::array<std::vector<void (*)()>, kStateLayerCount> resets;
    return resets;
}

} // namespace

ModuleStateReset::ModuleStateReset(StateLayer layer, void (*reset)())
{
    moduleResets()[static_cast<std::size_t>(layer)].push_back(reset);
}

void RunModuleStateResets()
{
    for (const auto& layer : moduleResets())
        for (void (*reset)() : layer)
            reset();
}

} // namespace plclink
