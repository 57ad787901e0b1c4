#include "plclink/link/protocol/Interface.h"

#include "plclink/link/base/LinkState.h"
#include "plclink/link/can/CanLink.h"
#include "plclink/link/feedback/Feedback.h"
#include "plclink/link/serial/SerialLink.h"

namespace plclink {

void SelectInterface(LinkInterface selected)
{
    gInterface = selected;
    StateChanged(ShownState::Interface);
}

void OpenInterface()
{
    switch (gInterface) {
    case ifRs232: OpenRs232Port(true); break;
    case ifUsb: OpenUsbPort(); break;
    case ifCan: OpenCanInterface(); break;
    default: break;
    }
}

void CloseInterface()
{
    switch (gInterface) {
    case ifRs232: CloseRs232Port(); break;
    case ifUsb: CloseUsbPort(); break;
    case ifCan: CloseCanInterface(); break;
    default: break;
    }
}

void CloseAllInterfaces()
{
    CloseCanInterface();
    CloseRs232Port();
    CloseUsbPort();
}

} // namespace plclink
