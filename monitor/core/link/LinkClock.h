// The main form's clock policy: the clock its data model's receive time-outs and a command's
// delivery wait count on, and what that clock does while the link is down. The program runs on
// the system clock; a test may hand in one that runs ahead while nothing can come.
#pragma once

#include "platform/tick/Tick.h"

#include <cstdint>

namespace monitor {

// The data link's request timer as the clock sees it.
class LinkPace {
public:
    virtual ~LinkPace() = default;
    // The link is down and no connection is on its way: nothing can come from the data server.
    virtual bool linkIdle() const = 0;
    // Milliseconds until the request timer's next step.
    virtual std::uint32_t msToNextStep() const = 0;
    // The request timer's next step, now; the timer then counts its period from here.
    virtual void stepNow() = 0;
};

class LinkClock {
public:
    virtual ~LinkClock() = default;
    virtual const platform::Clock& clock() const = 0;
    // The form's link once it is made; null before the link goes.
    virtual void follow(LinkPace* pace) = 0;
};

// The system clock, which never runs ahead.
LinkClock& systemLinkClock();

} // namespace monitor
