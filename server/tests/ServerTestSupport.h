// Helpers of the server tests: the shared ports and bounded waits, and fixture folders.
#pragma once

#include "testsupport/EventWait.h"
#include "testsupport/TestPorts.h"

#include <string>

namespace servertest {

// The shared ports, bus names and waits, under this folder's own name.
using namespace testsupport;

// A fresh folder under /tmp, removed by the caller.
std::string makeTempDir(const char* tag);

} // namespace servertest
