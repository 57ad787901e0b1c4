// The clock policy of a main window: the clock its waits and time-outs count on, and how that clock
// passes over one pass of the window's events. The program's windows run on the system clock; a
// test hands in one that runs ahead while nothing can happen.
#pragma once
#include "platform/tick/Tick.h"

#include <cstdint>
#include <functional>

namespace plclink {

class WindowClock {
public:
    virtual ~WindowClock() = default;
    virtual const platform::Clock& clock() const = 0;
    // One pass of the window's events, localIdle telling whether the PC's own side holds nothing
    // unread or unsent; the milliseconds the clock ran ahead in it (0: the wait goes on the wall).
    virtual std::uint32_t pass(const std::function<bool()>& localIdle) = 0;
};

// The system clock, which never runs ahead.
WindowClock& systemWindowClock();

} // namespace plclink
