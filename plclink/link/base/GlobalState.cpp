#include "plclink/link/base/GlobalState.h"

#include <vector>

namespace plclink {

#define PLCLINK_STATE(type, name, value) type name = value;
#include "plclink/link/base/GlobalStateList.h"
#undef PLCLINK_STATE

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
#define PLCLINK_STATE(type, name, value) name = value;
#include "plclink/link/base/GlobalStateList.h"
#undef PLCLINK_STATE
}

} // namespace plclink
