// Helpers of the server tests: the shared ports and bounded waits, and fixture folders.
#pragma once

#include "platform/testsupport/EventWait.h"
#include "platform/testsupport/TestPorts.h"

#include <string>

namespace servertest {

using testsupport::busName;
using testsupport::freePort;
using testsupport::processHubPort;
using testsupport::receiveWithin;
using testsupport::virtualBus;
using testsupport::waitFor;

// A fresh folder under /tmp, removed by the caller.
std::string makeTempDir(const char* tag);

} // namespace servertest
