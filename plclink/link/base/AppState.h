// The application's shared state (its modes, the service switches that show menu entries, the main
// window's own state), listed in AppStateList.h.
#pragma once
#include <cstdint>
#include <string>

namespace plclink {

#define PLCLINK_LAYER AppState
#define PLCLINK_LAYER_STATE gAppState
#define PLCLINK_LAYER_LIST "plclink/link/base/AppStateList.h"
#include "plclink/link/base/StateLayer.h"

} // namespace plclink
