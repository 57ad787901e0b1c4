// How a module that keeps state of its own takes part in ResetGlobalState.
#pragma once

namespace plclink {

// A module registers how to put its state back with one of these at namespace scope; ResetGlobalState
// runs every registered hook.
class ModuleStateReset {
public:
    explicit ModuleStateReset(void (*reset)());
};

} // namespace plclink
