#include "plclink/image/files/CrcSetting.h"

#include "plclink/link/base/ProtocolState.h"
#include "plclink/link/feedback/ControlNames.h"
#include "plclink/link/feedback/MenuSettings.h"

namespace plclink {

bool WithCrcChecked() { return gWithCrc; }

void SetWithCrc(bool withCrc)
{
    SetMenuSetting(gWithCrc, controls::mnuWithCRC, withCrc);
    ShowMenuCheck(controls::mnuNoCRC, !withCrc);
}

} // namespace plclink
