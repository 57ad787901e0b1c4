// Helpers of the server tests: free ports, bus names, bounded waits, fixture folders.
#pragma once

#include "platform/can/CanBus.h"

#include <QtGlobal>

#include <functional>
#include <string>

namespace servertest {

quint16 freePort();
// A process hosts the virtual hub of one port only; the tests of a process that host it share it.
quint16 processHubPort();
std::string busName(quint16 port, int channel = 0);
bool waitFor(const std::function<bool()>& cond, int timeoutMs = 5000);
bool receiveWithin(platform::can::CanBus& bus, platform::can::CanFrame& frame, int timeoutMs = 3000);
// A fresh folder under /tmp, removed by the caller.
std::string makeTempDir(const char* tag);

} // namespace servertest
