// The queue of commands that a run works through: what the command line and command files queued.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace plclink {

class CommandQueue {
public:
    static constexpr std::size_t kCapacity = 201;

    // Appends one command; a command beyond the capacity is dropped and marks the queue overflowed,
    // which fails the run.
    void queue(const std::string& command);
    void clear();

    std::size_t count() const { return m_commands.size(); }
    bool empty() const { return m_commands.empty(); }
    bool overflowed() const { return m_overflowed; }
    const std::string& at(std::size_t position) const { return m_commands.at(position); }
    const std::vector<std::string>& commands() const { return m_commands; }

private:
    std::vector<std::string> m_commands;
    bool m_overflowed = false;
};

// The program's one queue (gCommandQueue with gCommandCount as its count); empty at start-up.
extern CommandQueue gCommandQueue;

} // namespace plclink
