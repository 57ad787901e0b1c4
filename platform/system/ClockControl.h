// Setting the computer's clock to a local date and time: one interface, so that the logic's
// tests fake it and no test ever moves the clock.
#pragma once

#include "platform/system/SystemControl.h"

namespace platform {

// A local calendar time to the minute; seconds are 0.
struct LocalMinute {
    int year = 2000;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    friend bool operator==(const LocalMinute&, const LocalMinute&) = default;
};

class ClockControl {
public:
    virtual ~ClockControl() = default;
    // An error when the time is no real local time (24:00, 30 February) or the system refused.
    virtual SystemResult setLocalTime(const LocalMinute& time) = 0;
};

} // namespace platform
