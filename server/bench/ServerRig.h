// QelServer under load for the benchmarks: a folder of its own with the program and its INI file,
// one machine bus simulator per bus sending counters at a frame rate, the server reading them all.
#pragma once

#include "testsupport/ProcessUsage.h"
#include "testsupport/TempDir.h"

#include <QProcess>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace serverbench {

using testsupport::cpuSeconds;
using testsupport::residentKiB;
using testsupport::threadCpuSeconds;

struct RigOptions {
    int buses = 9;
    double rate = 9000; // frames per second on each bus
    int devices = 10;
    int params = 10;
    quint16 serverPort = 0; // 0: a free port
    // The first bus's hub, the next buses on the ports after it, each hosted by its simulator; 0: hubs
    // that this process hosts on ports the system picks, which no other program can take meanwhile.
    quint16 hubPort = 0;
    bool brief = false;        // --short: the form tools/bench runs, each bench's own figures cut down
    std::string serverProgram; // the QelServer to run; empty: the one built beside the rig
};

// What the buses sent, read from the simulators once they stopped.
struct BusesSent {
    std::uint64_t frames = 0;
    double framesPerSecond = 0;
    // Data key -> the last value sent, for the keys that were sent at all.
    std::map<std::uint32_t, std::uint32_t> last;
};

// How the server ended on SIGTERM.
struct ServerEnd {
    double seconds = 0; // from the signal to its end
    int exitCode = -1;  // -1: it did not end within 30 s, or by a crash
};

class ServerRig {
public:
    explicit ServerRig(const RigOptions& options);
    ~ServerRig();
    ServerRig(const ServerRig&) = delete;
    ServerRig& operator=(const ServerRig&) = delete;

    // Starts the simulators, then the server, and waits until the server listens; false with a message on
    // stderr when a port is taken or a program does not start.
    bool start();
    quint16 serverPort() const { return m_serverPort; }
    qint64 serverPid() const { return m_server.processId(); }
    // The buses' interface names, service 1 first.
    const std::vector<std::string>& busNames() const { return m_busNames; }
    // Sends the server SIGTERM and waits for its end.
    ServerEnd terminateServer();
    // Stops the simulators and reads what they sent.
    BusesSent stopBuses();

private:
    RigOptions m_options;
    std::unique_ptr<testsupport::TempDir> m_dir;
    quint16 m_serverPort = 0;
    std::vector<std::string> m_busNames;
    std::vector<std::unique_ptr<QProcess>> m_sims;
    QProcess m_server;
};

// Runs the event loop for ms milliseconds, calling each (when given) between its rounds.
void pump(int ms, const std::function<void()>& each = {});

} // namespace serverbench
