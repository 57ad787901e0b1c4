// Helpers of the bus tests: free ports, a hub in a child process, bounded waits.
#pragma once

#include "platform/can/CanBus.h"

#include <QProcess>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace cantest {

quint16 freePort();
// A process hosts the virtual hub of one port only, so the tests of this process that host it
// share this port (each test opens and closes its own buses on it).
quint16 processHubPort();
std::string busName(quint16 port, int channel = 0);

// This test program started again as a process that only hosts the virtual hub on a port.
class HubProcess {
public:
    explicit HubProcess(quint16 port);
    ~HubProcess();
    bool start();
    void kill();

private:
    quint16 m_port;
    std::unique_ptr<QProcess> m_process;
};

// Polls cond (processing events) until it holds or timeoutMs passes.
bool waitFor(const std::function<bool()>& cond, int timeoutMs = 5000);

// Receives from bus until a frame comes or timeoutMs passes.
bool receiveWithin(platform::can::CanBus& bus, platform::can::CanFrame& frame, int timeoutMs = 3000);

int runHub(quint16 port);

} // namespace cantest
