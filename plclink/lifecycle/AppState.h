// The application's shared state (the file options' switch, the main window's own state, the Options
// menu's settings, the command queue), listed in AppStateList.h.
#pragma once
#include "plclink/lifecycle/CommandQueue.h"

#include <cstdint>
#include <optional>
#include <string>

namespace plclink {

#define PLCLINK_LAYER AppState
#define PLCLINK_LAYER_STATE gAppState
#define PLCLINK_LAYER_LIST "plclink/lifecycle/AppStateList.h"
#include "plclink/link/base/StateLayer.h"

} // namespace plclink
