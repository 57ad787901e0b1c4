/*
 * Counts the living holds so that gBusy falls only when the last one ends. A second count covers
 * the holds shown on a feedback, so the window can go back to idle while a plain outer hold still
 * keeps gBusy set.
 */
#include "plclink/link/feedback/BusyHold.h"

#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/ModuleStateReset.h"

namespace plclink {
namespace {

int s_holds = 0;
int s_shownHolds = 0;
const ModuleStateReset s_reset{StateLayer::Link, [] { s_holds = s_shownHolds = 0; }};

} // namespace

BusyHold::BusyHold() : m_shownOn(nullptr)
{
    ++s_holds;
    gBusy = true;
}

// The delegated constructor sets gBusy before the window is touched, so the flag already stands
// when the display changes.
BusyHold::BusyHold(Feedback& shownOn) : BusyHold()
{
    m_shownOn = &shownOn;
    ++s_shownHolds;
    shownOn.showBusyState(true);
}

BusyHold::BusyHold(BusyHold&& other) noexcept : m_shownOn(other.m_shownOn), m_held(other.m_held)
{
    // The hold moved from must count nothing down, or one operation would be subtracted twice.
    other.m_held = false;
}

// A reset of the shared state while a hold lives (a test's) leaves the counts at 0, not below.
BusyHold::~BusyHold()
{
    if (!m_held)
        return;
    if (m_shownOn && s_shownHolds > 0 && --s_shownHolds == 0)
        m_shownOn->showBusyState(false);
    if (s_holds > 0 && --s_holds == 0)
        gBusy = false;
}

std::optional<BusyHold> HoldBusyUnlessBusy()
{
    if (gBusy)
        return std::nullopt;
    return std::optional<BusyHold>(std::in_place);
}

std::optional<BusyHold> HoldBusyUnlessBusy(Feedback& shownOn)
{
    if (gBusy)
        return std::nullopt;
    return std::optional<BusyHold>(std::in_place, shownOn);
}

} // namespace plclink
