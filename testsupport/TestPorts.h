// Loopback ports and the virtual CAN bus for tests.
#pragma once

#include "platform/can/CanBus.h"

#include <QtGlobal>

#include <string>

namespace testsupport {

// An ephemeral loopback port that was free a moment ago.
quint16 freePort();
// The virtual hub that this process hosts from the first call on, which its tests share (each
// opens and closes its own buses on it).
quint16 processHubPort();
std::string busName(quint16 port, int channel = 0);
// The bus on the hub of processHubPort().
std::string processBusName(int channel = 0);
// A bus on a port that nobody serves now.
std::string unusedBusName();
// Opening the virtual bus; hostsHub: the opener may host the hub when nobody does yet.
platform::can::BusOptions virtualBus(bool hostsHub = false);

} // namespace testsupport
