// The interlock settings page apart from its widgets: the bounds that keep each interlock
// minimum below its partner maximum, and the switch of the load-change interlock, which follows
// the controller's state after a short hold-off.
#pragma once

#include "monitor/core/link/ControllerCommand.h"
#include "monitor/pages/settings/CheckState.h"
#include "monitor/pages/settings/OperatorSettings.h"
#include "platform/tick/Tick.h"

#include <cstdint>
#include <optional>

namespace qel {
class TQelManager;
class TQelObj;
} // namespace qel

namespace monitor {

inline constexpr std::uint32_t kInterlockStateObject = 86;
inline constexpr std::uint32_t kInterlockBit = 0x20000;

// How a limit panel of the page is edited: against its partner, or within its own range.
enum class InterlockEdit { Minimum, Maximum, Plain };

// A new minimum lies from the parameter's configured minimum up to, not including, the partner's
// current value; a new maximum above the partner's value up to the configured maximum. None
// while the partner has no value to show. The partner is read by its own type.
std::optional<LimitBounds> interlockMinimumBounds(const qel::TQelObj& limit, const qel::TQelObj* partner);
std::optional<LimitBounds> interlockMaximumBounds(const qel::TQelObj& limit, const qel::TQelObj* partner);

class InterlockSwitch {
public:
    static constexpr std::uint32_t kHoldOffMs = 100;

    // The hold-off runs from now: the state is not shown at once.
    explicit InterlockSwitch(const platform::Clock& clock);

    // The picture to show now, none to leave it as it is.
    std::optional<CheckState> refresh(const qel::TQelManager& manager);
    // A press on the switch: the picture to show, none when the state is unknown. The control
    // word with the bit flipped is queued when the control word is known.
    std::optional<bool> press(qel::TQelManager& manager);

private:
    const platform::Clock& m_clock;
    CheckState m_shown = CheckState::Unknown; // what the state last showed
    std::uint32_t m_holdOffUntil;
};

} // namespace monitor
