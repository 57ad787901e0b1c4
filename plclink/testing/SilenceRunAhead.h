// A main window's clock for tests against a simulated peer: it runs ahead while the peer says
// nothing can reach the PC until the PC sends again, so a time-out that nothing can end early
// elapses without waiting on the wall. Without a peer to watch it is the system clock.
#pragma once
#include "platform/tick/Tick.h"
#include "plclink/link/feedback/WindowClock.h"

#include <cstdint>
#include <functional>
#include <utility>

namespace plclink::test {

class SilenceRunAhead final : public WindowClock {
public:
    // How far one quiet pass of the window's events runs the clock: small against every time-out of
    // the link, so a request sent meanwhile still gets its time.
    static constexpr std::uint32_t kStepMs = 10;

    void watch(std::function<bool()> peerKeepsSilent) { m_peerKeepsSilent = std::move(peerKeepsSilent); }

    // Runs the clock a step ahead when the pass was quiet, as the one before it: an answer just
    // written has surely reached the port.
    std::uint32_t pass(const std::function<bool()>& localIdle) override
    {
        const bool quiet = m_peerKeepsSilent && m_peerKeepsSilent() && (!localIdle || localIdle());
        m_quietPasses = quiet ? m_quietPasses + 1 : 0;
        if (m_quietPasses < 2)
            return 0;
        m_clock.runAhead(kStepMs);
        return kStepMs;
    }

    const platform::Clock& clock() const override { return m_clock; }

private:
    std::function<bool()> m_peerKeepsSilent;
    platform::RunAheadClock m_clock;
    int m_quietPasses = 0;
};

} // namespace plclink::test
