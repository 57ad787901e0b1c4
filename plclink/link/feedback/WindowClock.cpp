/*
 * A clock policy that reads the system clock and reports no milliseconds skipped, served from one
 * instance shared by all callers.
 */
#include "plclink/link/feedback/WindowClock.h"

namespace plclink {

namespace {

class SystemWindowClock final : public WindowClock {
public:
    const platform::Clock& clock() const override { return platform::systemClock(); }
    std::uint32_t pass(const std::function<bool()>&) override { return 0; }
};

} // namespace

WindowClock& systemWindowClock()
{
    static SystemWindowClock clock;
    return clock;
}

} // namespace plclink
