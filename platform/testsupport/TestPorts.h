// Loopback ports and virtual CAN bus names for tests.
#pragma once

#include <QtGlobal>

#include <string>

namespace testsupport {

// An ephemeral loopback port that was free a moment ago.
quint16 freePort();
// A process hosts the virtual hub of one port only, so the tests of a process that host it share
// this port (each test opens and closes its own buses on it).
quint16 processHubPort();
std::string busName(quint16 port, int channel = 0);

} // namespace testsupport
