/*
 * Routes opening and closing to the port functions of the context's interface; an interface value
 * outside the three is ignored without a warning.
 */
#include "plclink/link/protocol/Interface.h"

#include "plclink/link/base/LinkState.h"
#include "plclink/link/can/CanLink.h"
#include "plclink/link/serial/SerialLink.h"

namespace plclink {

void OpenInterface(const LinkContext& link)
{
    switch (link.interface) {
    case ifRs232: OpenRs232Port(link.ports, link.feedback, true); break;
    case ifUsb: OpenUsbPort(link.ports, link.feedback); break;
    case ifCan: OpenCanInterface(link); break;
    default: break;
    }
}

void CloseInterface(const LinkContext& link)
{
    switch (link.interface) {
    case ifRs232: CloseRs232Port(link.ports); break;
    case ifUsb: CloseUsbPort(link.ports); break;
    case ifCan: CloseCanInterface(link); break;
    default: break;
    }
}

// Does not look at link.interface, so a port opened under a context with another interface is
// closed as well.
void CloseAllInterfaces(const LinkContext& link)
{
    CloseCanInterface(link);
    CloseRs232Port(link.ports);
    CloseUsbPort(link.ports);
}

} // namespace plclink
