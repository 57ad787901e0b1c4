#include "plclink/link/protocol/Interface.h"

#include "plclink/link/base/GlobalState.h"
#include "plclink/link/can/CanLink.h"
#include "plclink/link/serial/SerialLink.h"

namespace plclink {

void OpenInterface()
{
    switch (gInterface) {
    case 0:
        OpenRs232Port(true);
        break;
    case 1:
        OpenUsbPort();
        break;
    case 2:
        OpenCanInterface();
        break;
    default:
        break;
    }
}

void CloseInterface()
{
    switch (gInterface) {
    case 0:
        CloseRs232Port();
        break;
    case 1:
        CloseUsbPort();
        break;
    case 2:
        CloseCanInterface();
        break;
    default:
        break;
    }
}

void CloseAllInterfaces()
{
    CloseCanInterface();
    CloseRs232Port();
    CloseUsbPort();
}

} // namespace plclink
