// The simulator's end of a pseudo-terminal (and a test's, through testsupport::PseudoTerminal): the
// program under test opens the slave path (or a symbolic link to it) as its serial port.
#pragma once

#include <string>

namespace sim {

class PtyEndpoint {
public:
    // Throws when no pseudo-terminal is available.
    PtyEndpoint();
    // Also links linkPath to the slave path when it is not empty; throws when that fails.
    explicit PtyEndpoint(const std::string& linkPath);
    ~PtyEndpoint();
    PtyEndpoint(const PtyEndpoint&) = delete;
    PtyEndpoint& operator=(const PtyEndpoint&) = delete;

    // Non-blocking; reads the line settings the other side gave the slave.
    int master() const { return m_master; }
    // What the other side opens: a symbolic link of this endpoint's own to the slave device, gone
    // with the endpoint. The system hands a freed pseudo-terminal's number to the next one at once,
    // so a program that reopened the device's own path later would reach another program's line.
    const std::string& slavePath() const { return m_slavePath; }
    const std::string& devicePath() const { return m_devicePath; }
    // A symbolic link to the slave device (replaced when it exists); removed again by the destructor.
    bool makeLink(const std::string& linkPath);

private:
    void release();

    int m_master = -1;
    int m_slaveKeepAlive = -1; // keeps the line up while the other side has it closed
    std::string m_devicePath;
    std::string m_ownFolder;
    std::string m_slavePath;
    std::string m_linkPath;
};

} // namespace sim
