// The test program itself started again as a child process that only hosts a virtual hub, for tests
// of what the bus does when its hub lives elsewhere or goes away.
#pragma once

#include "testsupport/ChildProgram.h"

#include <QtGlobal>

namespace testsupport {

// The option that makes a test program with MAIN core host the hub on a port instead of testing.
inline constexpr const char* kHostHubOption = "--host-hub";

class HubProcess {
public:
    explicit HubProcess(quint16 port);
    bool start();
    void kill();
    // What the hub printed so far, on standard output and standard error.
    QByteArray output() { return m_program.output(); }

private:
    quint16 m_port;
    ChildProgram m_program;
};

// What the child does: hosts the hub on port and runs until killed; 1 when the hub does not open.
int runHub(quint16 port);

} // namespace testsupport
