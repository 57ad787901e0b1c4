#include "plclink/image/files/CrcSetting.h"

#include "plclink/link/feedback/ControlNames.h"
#include "plclink/link/feedback/MainWindowServices.h"

namespace plclink {

bool WithCrcChecked()
{
    const WindowControls* window = MainControls();
    return !window || window->menuChecked(controls::mnuWithCRC);
}

} // namespace plclink
