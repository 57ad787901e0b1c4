/*
 * Stores the choice before reporting it, so whoever reacts reads the new value.
 */
#include "plclink/image/files/CrcSetting.h"

#include "plclink/link/feedback/Feedback.h"
#include "plclink/link/protocol/ProtocolState.h"

namespace plclink {

void SetWithCrc(bool withCrc)
{
    gWithCrc = withCrc;
    StateChanged(ShownState::CrcChoice);
}

} // namespace plclink
