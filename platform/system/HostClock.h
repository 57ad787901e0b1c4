// The computer's clock behind ClockControl: clock_settime where the program has the right,
// else timedatectl, which asks the system for it.
#pragma once

#include "platform/system/ClockControl.h"

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Seconds since the epoch of that local time; none when it does not exist as given (the C
// library would roll 24:00 or 30 February over into another day).
std::optional<std::time_t> localEpochOf(const LocalMinute& time);

// timedatectl's arguments for that time: "set-time", "YYYY-MM-DD HH:MM:00".
std::vector<std::string> timedatectlArguments(const LocalMinute& time);

class HostClock final : public ClockControl {
public:
    // Sets the realtime clock: 0, or the errno of the refusal.
    using Realtime = std::function<int(std::time_t)>;
    static int setRealtimeClock(std::time_t seconds);

    // Tests name stand-ins for both, so that the clock itself is never moved.
    explicit HostClock(std::string timedatectl = "timedatectl", Realtime realtime = &HostClock::setRealtimeClock);

    SystemResult setLocalTime(const LocalMinute& time) override;

private:
    SystemResult runTimedatectl(const LocalMinute& time) const;

    std::string m_timedatectl;
    Realtime m_realtime;
};

} // namespace platform
