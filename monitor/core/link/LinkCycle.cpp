/*
 * Runs the data link one timer tick at a time. A tick closes the socket and invalidates the model,
 * the next starts a connection, and those after it check and exchange until a check fails, which
 * leads back to closing. The timer must take up period() after each tick, since the steps change
 * it.
 */
#include "monitor/core/link/LinkCycle.h"

#include "qel/model/Qel_common.h"

#include <utility>

namespace monitor {

LinkCycle::LinkCycle(LinkSocket& socket, LinkModel& model, std::uint32_t requestPeriodMs)
    : m_socket(socket), m_model(model), m_requestPeriod(requestPeriodMs)
{
}

void LinkCycle::tick()
{
    // Worked out before the switch, because a failed check moves m_step on.
    m_exchanging = m_step == LinkStep::Check && m_socket.isConnected();
    switch (m_step) {
    case LinkStep::Close:
        m_socket.close();
        m_step = LinkStep::Connect;
        m_period = kStepMs;
        m_model.disablePdo();
        break;
    case LinkStep::Connect:
        m_socket.open();
        m_step = LinkStep::Check;
        m_period = kStepMs;
        break;
    case LinkStep::Check: {
        const bool up = m_socket.isConnected();
        if (up) {
            m_period = m_requestPeriod;
            sendBlock();
        } else {
            // The period stays: the close runs one period after the loss was seen.
            m_step = LinkStep::Close;
        }
        checked(up);
        break;
    }
    }
}

void LinkCycle::checked(bool up)
{
    const std::optional<bool> before = std::exchange(m_lastUp, up);
    // A first check that finds the link up is not reported, and repeated failures are told once:
    // down, down, up gives Unreachable, then Back.
    if (!m_onChange || before == up || (!before && up))
        return;
    m_onChange(up ? LinkChange::Back : before ? LinkChange::Lost : LinkChange::Unreachable);
}

void LinkCycle::sendDueWrites()
{
    if (m_step != LinkStep::Check || !m_socket.isConnected())
        return;
    m_block.clear();
    m_model.getData(m_block);
    if (!m_block.empty())
        m_socket.send(m_block);
}

void LinkCycle::sendBlock()
{
    m_block.clear();
    m_model.getData(m_block);
    // With no write due, a control message goes out instead, so each successful check sends
    // something.
    if (m_block.empty()) {
        const qel::QelMsgBytes control = qel::encodeQelMsg(qel::QEL_CONTROL_MSG);
        m_block.assign(control.begin(), control.end());
    }
    m_socket.send(m_block);
}

} // namespace monitor
