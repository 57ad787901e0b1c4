// The top bar's recording indicator apart from its pictures: the record picture blinks while
// the engine records, the pause picture stands while it pauses, neither shows otherwise.
#pragma once

#include <cstdint>
#include <optional>

namespace monitor {

class RecordIndicator {
public:
    // The engine's states as it numbers them.
    static constexpr std::int32_t kNone = 0;
    static constexpr std::int32_t kPaused = 1;
    static constexpr std::int32_t kRecording = 2;

    // One tick of the top bar's timer; state is empty while there is no engine.
    void tick(std::optional<std::int32_t> state);

    bool recordShown() const { return m_record; }
    bool pauseShown() const { return m_pause; }

private:
    std::int32_t m_lastOpState = -1; // the state seen at the previous tick
    bool m_record = false;
    bool m_pause = false;
};

} // namespace monitor
