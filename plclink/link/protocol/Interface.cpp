#include "plclink/link/protocol/Interface.h"

#include "plclink/link/base/LinkState.h"
#include "plclink/link/can/CanLink.h"
#include "plclink/link/feedback/ControlNames.h"
#include "plclink/link/feedback/MainWindowServices.h"
#include "plclink/link/serial/SerialLink.h"

namespace plclink {

void SelectInterface(LinkInterface selected)
{
    gInterface = selected;
    if (WindowControls* window = MainControls()) {
        window->setMenuChecked(controls::mnuRS232, selected == ifRs232);
        window->setMenuChecked(controls::mnuUSB, selected == ifUsb);
        window->setMenuChecked(controls::mnuCAN, selected == ifCan);
    }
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
