#include "monitor/core/link/LinkCycle.h"

#include "qel/model/Qel_common.h"

namespace monitor {

LinkCycle::LinkCycle(LinkSocket& socket, LinkModel& model, std::uint32_t requestPeriodMs)
    : m_socket(socket), m_model(model), m_requestPeriod(requestPeriodMs)
{
}

void LinkCycle::tick()
{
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
    case LinkStep::Check:
        if (m_socket.isConnected()) {
            m_period = m_requestPeriod;
            sendBlock();
        } else {
            // The period stays: the close runs one period after the loss was seen.
            m_step = LinkStep::Close;
        }
        break;
    }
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
    if (m_block.empty()) {
        const qel::QelMsgBytes control = qel::encodeQelMsg(qel::QEL_CONTROL_MSG);
        m_block.assign(control.begin(), control.end());
    }
    m_socket.send(m_block);
}

} // namespace monitor
