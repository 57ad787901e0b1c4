// Open and close of the interface that gInterface selects (0 RS232, 1 USB virtual COM port, 2 CAN).
#pragma once
#include "plclink/link/base/LinkState.h"

namespace plclink {

// gInterface and the check marks of "&RS232", "&USB" and "&CAN" in the main window's menu.
void SelectInterface(LinkInterface selected);

// Called before every request; each port opens once and stays open until closed.
void OpenInterface();
void CloseInterface();
// CAN, RS232 and USB, whatever gInterface holds.
void CloseAllInterfaces();

} // namespace plclink
