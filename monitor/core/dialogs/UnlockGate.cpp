#include "monitor/core/dialogs/UnlockGate.h"

#include "monitor/core/link/ControllerCommand.h"
#include "platform/tick/Tick.h"
#include "qel/model/Qelmanager.h"

namespace monitor {

bool UnlockGate::shouldShow(const qel::TQelManager* model, std::uint32_t nowMs)
{
    if (!model)
        return false;
    const qel::TQelParam* word = model->GetObj(kControlWordObject);
    if (!word || !word->HasValue())
        return false;
    if (m_touchedAt) {
        if (!platform::elapsed(*m_touchedAt, nowMs, kQuietMs))
            return false;
        // Forgotten once passed, so that a touch long ago never comes round again with the wrap.
        m_touchedAt.reset();
    }
    return (word->Value & kUnlockedBit) == 0;
}

void UnlockGate::touched(qel::TQelManager* model, std::uint32_t nowMs)
{
    if (model)
        queueControllerCommand(*model, ControllerCommand::Unlock);
    m_touchedAt = nowMs;
}

} // namespace monitor
