// The main form's clock for tests on a real chain: while the link is down and no connection is on
// its way, nothing can come from the data server, so the request timer's next step comes at once
// and the clock runs ahead by what was skipped.
#pragma once

#include "monitor/core/link/LinkClock.h"
#include "platform/tick/Tick.h"

#include <QObject>
#include <QTimer>

#include <cstdint>

namespace monitor::test {

class RunAheadWhileDown final : public LinkClock {
public:
    RunAheadWhileDown()
    {
        // Often enough that a connection refused or come up goes on at once.
        m_poll.setInterval(5);
        QObject::connect(&m_poll, &QTimer::timeout, [this] { stepIfIdle(); });
    }

    const platform::Clock& clock() const override { return m_clock; }
    void follow(LinkPace* pace) override
    {
        m_pace = pace;
        if (m_pace)
            m_poll.start();
        else
            m_poll.stop();
    }

private:
    void stepIfIdle()
    {
        if (!m_pace->linkIdle())
            return;
        m_clock.runAhead(m_pace->msToNextStep());
        m_pace->stepNow();
    }

    platform::RunAheadClock m_clock;
    QTimer m_poll;
    LinkPace* m_pace = nullptr;
};

} // namespace monitor::test
