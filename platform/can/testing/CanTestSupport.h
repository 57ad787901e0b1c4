// Helpers of the bus tests: a hub in a child program, and the shared ports and waits.
#pragma once

#include "platform/can/CanBus.h"
#include "testsupport/ChildProgram.h"
#include "testsupport/EventWait.h"
#include "testsupport/TestPorts.h"

namespace cantest {

// The shared ports, bus names and waits, under this folder's own name.
using namespace testsupport;

// This test program started again as a process that only hosts the virtual hub on a port.
class HubProcess {
public:
    explicit HubProcess(quint16 port);
    bool start();
    void kill();

private:
    quint16 m_port;
    ChildProgram m_program;
};

int runHub(quint16 port);

} // namespace cantest
