#include "monitor/pages/frame/RecordIndicator.h"

namespace monitor {

void RecordIndicator::tick(std::optional<records::OpState> state, bool recordsLost)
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
        // A blinking picture would say that the records go into the file.
        m_record = recordsLost || !m_record;
    } else if (state != m_lastOpState) {
        m_record = false;
        m_pause = *state == records::OpState::Paused;
    }
    m_lastOpState = state;
}

} // namespace monitor
