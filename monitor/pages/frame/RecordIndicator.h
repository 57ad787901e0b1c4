// The top bar's recording indicator apart from its pictures: the record picture blinks while
// the engine records, the pause picture stands while it pauses, neither shows otherwise.
#pragma once

#include "monitor/core/records/Storage.h"

#include <optional>

namespace monitor {

class RecordIndicator {
public:
    // One tick of the top bar's timer; state is empty while there is no engine.
    void tick(std::optional<records::OpState> state);

    bool recordShown() const { return m_record; }
    bool pauseShown() const { return m_pause; }

private:
    std::optional<records::OpState> m_lastOpState; // the state seen at the previous tick
    bool m_record = false;
    bool m_pause = false;
};

} // namespace monitor
