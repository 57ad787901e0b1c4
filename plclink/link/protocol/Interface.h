// The open and close of the interface (0 RS232, 1 USB virtual COM port, 2 CAN) a link context was
// built on.
#pragma once
#include "plclink/link/context/LinkContext.h"

namespace plclink {

// Called before every request; each port opens once and stays open until closed.
void OpenInterface(const LinkContext& link);
void CloseInterface(const LinkContext& link);
// CAN, RS232 and USB, whatever the link's interface is.
void CloseAllInterfaces(const LinkContext& link);

} // namespace plclink
