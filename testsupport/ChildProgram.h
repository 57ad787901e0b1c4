// Programs under test started as child processes (the simulators, the servers).
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>

#include <memory>
#include <string>

namespace testsupport {

// The environment of a child program: offscreen, on the virtual CAN bus, and with its instance
// locks in runtimeDir (empty: the runtime folder of the test).
QProcessEnvironment childEnvironment(const std::string& runtimeDir = {});

// Puts the program at binary into dir (a hard link where it can), where it finds its INI file.
void placeProgram(const std::string& binary, const std::string& dir);

// Whether something accepts connections on the loopback port within probeMs.
bool acceptsConnections(quint16 port, int probeMs = 100);

// One child program with what it printed to standard output collected; stopped when it goes.
class ChildProgram {
public:
    ChildProgram() = default;
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;
    ~ChildProgram();

    bool start(const QString& program, const QStringList& args, const QProcessEnvironment& environment,
               QProcess::ProcessChannelMode mode = QProcess::ForwardedErrorChannel);
    // Kills it and keeps what it printed until then.
    void kill();
    // Asks it to end (SIGTERM), so that it removes what it made, such as links to its
    // pseudo-terminals; kills it when it has not ended after a few seconds.
    void stop();
    bool running() const;
    // Everything it printed so far.
    QByteArray output();
    // Waits (processing events) until its output contains text.
    bool waitForOutput(const QByteArray& text, int timeoutMs);
    // The process while it was started and not killed.
    QProcess* process() { return m_process.get(); }

private:
    std::unique_ptr<QProcess> m_process;
    QByteArray m_output;
};

} // namespace testsupport
