/*
 * Provides one shared clock on top of steady_clock, so a change of the computer's date or time
 * does not move the tick.
 */
#include "platform/tick/Tick.h"

#include <chrono>

namespace platform {

namespace {
class SystemClock final : public Clock {
public:
    std::uint32_t nowMs() const override
    {
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
        // Keeps the low 32 bits: 4294967301 ms reads as 5.
        return static_cast<std::uint32_t>(ms.count());
    }
};
} // namespace

const Clock& systemClock()
{
    static const SystemClock clock;
    return clock;
}

} // namespace platform
