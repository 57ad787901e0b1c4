// The top bar's recording indicator apart from its pictures: the record picture blinks while
// the engine records and stands while its records are lost, the pause picture stands while it
// pauses, neither shows otherwise.
#pragma once

#include "monitor/core/records/Storage.h"

#include <optional>

namespace monitor {

class RecordIndicator {
public:
    // One tick of the top bar's timer; state is empty while there is no engine. recordsLost: the
    // engine records, yet its operation file cannot be written.
    void tick(std::optional<records::OpState> state, bool recordsLost);

    bool recordShown() const { return m_record; }
    bool pauseShown() const { return m_pause; }

private:
    std::optional<records::OpState> m_lastOpState; // the state seen at the previous tick
    bool m_record = false;
    bool m_pause = false;
};

} // namespace monitor
