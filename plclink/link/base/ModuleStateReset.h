// How a module that keeps state of its own takes part in ResetGlobalState.
#pragma once
#include <cstddef>
#include <cstdint>

namespace plclink {

// The layer a module's state belongs to: its hook runs with those of its layer, lowest layer first,
// so that the order of the hooks follows the layers and not the order of static initialisation.
enum class StateLayer : std::uint8_t {
    Link,
    Protocol,
    Image,
    App,
};
inline constexpr std::size_t kStateLayerCount = 4;

// A module registers how to put its state back with one of these, file-private and named s_reset:
// const ModuleStateReset s_reset{StateLayer::Link, [] { ... }};
class ModuleStateReset {
public:
    ModuleStateReset(StateLayer layer, void (*reset)());
};

// Every registered hook, lowest layer first; ResetGlobalState runs them.
void RunModuleStateResets();

} // namespace plclink
