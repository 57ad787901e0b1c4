// The rest of the chain as real programs: the machine bus simulator hosting the virtual bus, and
// QelServer in a folder of its own with its INI file.
#pragma once

#include "testsupport/ChildProgram.h"
#include "testsupport/TestPorts.h"

#include <QByteArray>
#include <QStringList>

#include <string>

namespace monitor::test {

using testsupport::childEnvironment;
using testsupport::freePort;

class SimulatorProcess {
public:
    SimulatorProcess(std::string bus, QStringList extraArgs = {});
    bool start();
    // Everything it printed so far (READY, WRITE lines ...), from the last forgetOutput() on.
    QByteArray output();
    void forgetOutput();
    bool waitForOutput(const QByteArray& text, int timeoutMs);
    // The same without processing any event of the test's process, so that nothing more leaves
    // it meanwhile.
    bool waitForOutputHere(const QByteArray& text, int timeoutMs);

private:
    std::string m_bus;
    QStringList m_args;
    testsupport::ChildProgram m_program;
    qsizetype m_forgotten = 0;
};

class ServerProcess {
public:
    // The program is linked into dir, beside the INI file it reads there.
    ServerProcess(const std::string& dir, const std::string& iniText);
    bool start();
    bool running() const { return m_program.running(); }
    bool waitUntilListening(quint16 port, int timeoutMs);
    void kill();

private:
    std::string m_dir;
    testsupport::ChildProgram m_program;
};

} // namespace monitor::test
