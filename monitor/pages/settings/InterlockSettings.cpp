/*
 * Computes the open-ended ranges for paired interlock limits and runs the load-change switch. Both
 * bounds functions combine the limit's own configured end with the partner's current value. The
 * switch reads its state from one object and writes a bit of another, the control word; press and
 * refresh share m_holdOffUntil, so a press delays the next reading of the state.
 */
#include "monitor/pages/settings/InterlockSettings.h"

#include "qel/model/Qelmanager.h"
#include "qel/model/ValueType.h"

namespace monitor {

namespace {

constexpr std::int32_t kRepeat = 2;
constexpr std::uint32_t kIntervalMs = 100;

std::optional<double> partnerValue(const qel::TQelObj* partner)
{
    if (!partner || !partner->HasValue())
        return std::nullopt;
    return qel::RawToDouble(partner->ValType, partner->Value, 1.0);
}

const qel::TQelObj* validObj(const qel::TQelManager& manager, std::uint32_t id)
{
    const qel::TQelObj* obj = manager.GetObj(id);
    return obj && obj->HasValue() ? obj : nullptr;
}

} // namespace

// With a configured Min of 0 and a partner at 80, the range is 0 to 80 with 0 allowed and 80
// refused.
std::optional<LimitBounds> interlockMinimumBounds(const qel::TQelObj& limit, const qel::TQelObj* partner)
{
    const std::optional<double> high = partnerValue(partner);
    if (!high)
        return std::nullopt;
    return LimitBounds{limit.Min, *high, BoundMode::LowIncluded};
}

std::optional<LimitBounds> interlockMaximumBounds(const qel::TQelObj& limit, const qel::TQelObj* partner)
{
    const std::optional<double> low = partnerValue(partner);
    if (!low)
        return std::nullopt;
    return LimitBounds{*low, limit.Max, BoundMode::HighIncluded};
}

// The sum may wrap: a tick of 4294967280 gives 84, and the signed difference in refresh is still
// -100.
InterlockSwitch::InterlockSwitch(const platform::Clock& clock)
    : m_clock(clock), m_holdOffUntil(clock.nowMs() + kHoldOffMs)
{
}

std::optional<CheckState> InterlockSwitch::refresh(const qel::TQelManager& manager)
{
    // Ticks wrap: "before" is a negative difference.
    if (static_cast<std::int32_t>(m_clock.nowMs() - m_holdOffUntil) < 0)
        return std::nullopt;
    const qel::TQelObj* state = manager.GetObj(kInterlockStateObject);
    if (!state)
        return std::nullopt;
    CheckState picture = CheckState::Unknown;
    if (state->HasValue())
        picture = state->Value != 0 ? CheckState::Ticked : CheckState::Empty;
    // Reporting changes only spares the page a redraw on each refresh.
    if (picture == m_shown)
        return std::nullopt;
    m_shown = picture;
    return picture;
}

std::optional<bool> InterlockSwitch::press(qel::TQelManager& manager)
{
    const qel::TQelObj* state = validObj(manager, kInterlockStateObject);
    if (!state)
        return std::nullopt;
    const bool switchOn = state->Value != 1;
    if (const qel::TQelObj* control = validObj(manager, kControlWordObject)) {
        // The other bits of the word are kept: 0x1 becomes 0x20001 when switching on and 0x1 again
        // when switching off.
        const std::uint32_t word = switchOn ? control->Value | kInterlockBit : control->Value & ~kInterlockBit;
        manager.AddSdo(kControlWordObject, word, kRepeat, kIntervalMs);
    }
    // Gives the controller time to report the new state before refresh reads it again.
    m_holdOffUntil = m_clock.nowMs() + kHoldOffMs;
    return switchOn;
}

} // namespace monitor
