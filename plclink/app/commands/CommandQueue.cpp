/*
 * Keeps commands in the order they arrive, up to a fixed capacity, and remembers a dropped one
 * until the queue is cleared, by a caller or by the module state reset.
 */
#include "plclink/app/commands/CommandQueue.h"

#include "plclink/link/base/ModuleStateReset.h"

namespace plclink {

CommandQueue gCommandQueue;

namespace {

const ModuleStateReset s_reset{StateLayer::App, [] { gCommandQueue.clear(); }};

} // namespace

void CommandQueue::queue(const std::string& command)
{
    if (m_commands.size() >= kCapacity) {
        m_overflowed = true;
        return;
    }
    m_commands.push_back(command);
}

void CommandQueue::clear()
{
    m_commands.clear();
    m_overflowed = false;
}

} // namespace plclink
