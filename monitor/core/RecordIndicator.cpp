#include "monitor/core/RecordIndicator.h"

namespace monitor {

void RecordIndicator::tick(std::optional<std::int32_t> state)
{
    if (!state) {
        m_record = false;
        m_pause = false;
        // An engine made later shows its first state whatever an earlier one showed.
        m_lastOpState = -1;
        return;
    }
    const std::int32_t s = *state;
    if (s == kRecording) {
        m_pause = false;
        m_record = !m_record;
    } else if (s != m_lastOpState) {
        m_record = false;
        m_pause = s == kPaused;
    }
    m_lastOpState = s;
}

} // namespace monitor
