// The queue of commands that a run works through.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace plclink {

class CommandQueue {
public:
    static constexpr std::size_t kCapacity = 201;

    // Appends one command; a command beyond the capacity is dropped and refuses the queue.
    void queue(const std::string& command)
    {
        if (m_commands.size() >= kCapacity) {
            refuse("More than " + std::to_string(kCapacity) + " commands");
            return;
        }
        m_commands.push_back(command);
    }
    // The queue does not hold the commands it was asked to: its run fails before any of them, with
    // the first reason given.
    void refuse(const std::string& reason)
    {
        if (m_refusal.empty())
            m_refusal = reason;
    }
    void clear() { *this = {}; }

    std::size_t count() const { return m_commands.size(); }
    bool empty() const { return m_commands.empty(); }
    bool refused() const { return !m_refusal.empty(); }
    const std::string& refusal() const { return m_refusal; }
    const std::string& at(std::size_t position) const { return m_commands.at(position); }
    const std::vector<std::string>& commands() const { return m_commands; }

    friend bool operator==(const CommandQueue&, const CommandQueue&) = default;

private:
    std::vector<std::string> m_commands;
    std::string m_refusal;
};

} // namespace plclink
