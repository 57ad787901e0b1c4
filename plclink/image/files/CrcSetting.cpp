#include "plclink/image/files/CrcSetting.h"

#include "plclink/link/feedback/ControlNames.h"
#include "plclink/link/feedback/MenuSettings.h"
#include "plclink/link/protocol/ProtocolState.h"

namespace plclink {

void SetWithCrc(bool withCrc)
{
    SetMenuSetting(gWithCrc, controls::mnuWithCRC, withCrc);
    ShowMenuCheck(controls::mnuNoCRC, !withCrc);
}

} // namespace plclink
