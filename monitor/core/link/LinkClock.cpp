/*
 * Supplies one shared clock policy, built on first use, that reads the system clock and ignores
 * the link's pace.
 */
#include "monitor/core/link/LinkClock.h"

namespace monitor {

namespace {

class SystemLinkClock final : public LinkClock {
public:
    const platform::Clock& clock() const override { return platform::systemClock(); }
    void follow(LinkPace*) override {}
};

} // namespace

LinkClock& systemLinkClock()
{
    static SystemLinkClock clock;
    return clock;
}

} // namespace monitor
