// The simulator's end of a pseudo-terminal: the program under test opens the slave path (or a
// symbolic link to it) as its serial port.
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
    const std::string& slavePath() const { return m_slavePath; }
    // A symbolic link to the slave path (replaced when it exists); removed again by the destructor.
    bool makeLink(const std::string& linkPath);

private:
    int m_master = -1;
    int m_slaveKeepAlive = -1;  // keeps the line up while the other side has it closed
    std::string m_slavePath;
    std::string m_linkPath;
};

} // namespace sim
