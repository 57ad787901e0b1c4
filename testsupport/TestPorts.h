// Loopback ports and the virtual CAN bus for tests.
#pragma once

#include "platform/can/CanBus.h"

#include <QtGlobal>

#include <string>

namespace testsupport {

// A loopback port that was free a moment ago, outside the range the system hands out by itself.
quint16 freePort();
// The virtual hub that this process hosts from the first call on, which its tests share (each
// opens and closes its own buses on it).
quint16 processHubPort();
std::string busName(quint16 port, int channel = 0);
// The bus on the hub of processHubPort().
std::string processBusName(int channel = 0);
// A bus on a port that nobody serves now.
std::string unusedBusName();
// Why nothing can listen on the loopback port now (the system's words, "The bound address is already
// in use"); empty when something can.
std::string whyPortTaken(quint16 port);
// True when a benchmark may serve the port: 0 (none given: it takes a free one) or one nothing holds.
// False, with "<what> port P cannot be opened: <the system's reason>" on standard error, otherwise.
bool givenPortFree(quint16 port, const char* what);
// The bus a benchmark hosts its hub on: the process hub (port 0), or a hub on the given port. Empty,
// with the reason on standard error, when the port is taken: the bench would otherwise join whatever
// hub holds it.
std::string benchBusName(quint16 port);
// The far end of a connected socket is gone: it closed or reset the connection (what was still on
// its way is read and thrown away).
bool closedByPeer(int fd);
// Opening the virtual bus; hostsHub: the opener may host the hub when nobody does yet.
platform::can::BusOptions virtualBus(bool hostsHub = false);

} // namespace testsupport
