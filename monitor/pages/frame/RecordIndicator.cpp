#include "monitor/pages/frame/RecordIndicator.h"

namespace monitor {

void RecordIndicator::tick(std::optional<records::OpState> state)
{
    if (!state) {
        m_record = false;
        m_pause = false;
        // An engine made later shows its first state whatever an earlier one showed.
        m_lastOpState.reset();
        return;
    }
    if (*state == records::OpState::Recording) {
        m_pause = false;
        m_record = !m_record;
    } else if (state != m_lastOpState) {
        m_record = false;
        m_pause = *state == records::OpState::Paused;
    }
    m_lastOpState = state;
}

} // namespace monitor
