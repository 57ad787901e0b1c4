// A main window's clock that runs ahead while a test's simulated peer says nothing can reach the PC
// until the PC sends again, so a time-out that nothing can end early elapses without waiting on the
// wall. Without a peer to watch (the program) it is the system clock.
#pragma once
#include "platform/tick/Tick.h"

#include <cstdint>
#include <functional>
#include <utility>

namespace plclink {

class SilenceRunAhead {
public:
    // How far one quiet pass of the window's events runs the clock: small against every time-out of
    // the link, so a request sent meanwhile still gets its time.
    static constexpr std::uint32_t kStepMs = 10;

    void watch(std::function<bool()> peerKeepsSilent) { m_peerKeepsSilent = std::move(peerKeepsSilent); }

    // One pass of the window's events, localIdle telling whether the PC's own side holds nothing
    // unread or unsent. True when the clock ran a step ahead: quiet on two passes in a row, so an
    // answer just written has surely reached the port.
    bool pass(const std::function<bool()>& localIdle = {})
    {
        const bool quiet = m_peerKeepsSilent && m_peerKeepsSilent() && (!localIdle || localIdle());
        m_quietPasses = quiet ? m_quietPasses + 1 : 0;
        if (m_quietPasses < 2)
            return false;
        m_clock.runAhead(kStepMs);
        return true;
    }

    const platform::Clock& clock() const { return m_clock; }

private:
    std::function<bool()> m_peerKeepsSilent;
    platform::RunAheadClock m_clock;
    int m_quietPasses = 0;
};

} // namespace plclink
