// The busy state for the length of one operation: set when made, cleared on every way out.
#pragma once
#include "plclink/link/feedback/StatusDisplay.h"

namespace plclink {

class BusyState {
public:
    BusyState() { SetBusyState(true); }
    ~BusyState() { SetBusyState(false); }
    BusyState(const BusyState&) = delete;
    BusyState& operator=(const BusyState&) = delete;
};

// The hourglass while the controller works, the normal pointer on every way out.
class BusyPointer {
public:
    BusyPointer();
    ~BusyPointer();
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

} // namespace plclink
