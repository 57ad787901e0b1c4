// Helpers of the bus tests: a hub in a child program, and the shared ports and waits.
#pragma once

#include "platform/can/CanBus.h"
#include "testsupport/ChildProgram.h"
#include "testsupport/EventWait.h"
#include "testsupport/HubProcess.h"
#include "testsupport/TestPorts.h"

namespace cantest {

// The shared ports, bus names, waits and the hub in a child program, under this folder's own name.
using namespace testsupport;

} // namespace cantest
