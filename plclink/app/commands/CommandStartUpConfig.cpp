#include "plclink/app/commands/CommandStartUpConfig.h"

#include "plclink/app/commands/CommandLine.h"
#include "plclink/app/commands/ConfigFile.h"
#include "plclink/app/state/AppState.h"
#include "plclink/link/base/LinkState.h"

namespace plclink {

CommandStartUpConfig::CommandStartUpConfig(CommandOperations& operations, CommandProgressView* view)
    : m_operations(operations), m_view(view)
{
}

void CommandStartUpConfig::readConfigFile(const std::string& path)
{
    if (!ReadAndTellConfigFile(path))
        m_heldFile = path;
}

std::optional<std::string> CommandStartUpConfig::writeConfigFile(const std::string& path)
{
    if (path == m_heldFile)
        return "it was not read whole, and is kept as it stands";
    std::string reason;
    if (!WriteConfigFile(path, &reason))
        return reason;
    return std::nullopt;
}

void CommandStartUpConfig::parseCommandLine(const std::vector<std::string>& arguments, const std::string& startFolder)
{
    if (!m_heldFile.empty())
        gCommandQueue.refuse("the settings in " + m_heldFile + " were not read whole: no command runs without them");
    ParseCommandLine(arguments, startFolder);
}

bool CommandStartUpConfig::commandsQueued() const { return !gCommandQueue.empty() || gCommandQueue.refused(); }

CommandRunResult CommandStartUpConfig::runQueuedCommands()
{
    CommandQueueReport report;
    const bool succeeded = RunCommandQueue(gShowCommandProcessingChecked, m_operations, m_view, &report);
    gCommandQueue.clear();
    return {.failed = !succeeded,
            .actionRan = gActionCommand,
            .failure = report.failure,
            .plainCommands = report.plainCommands};
}

void CommandStartUpConfig::runCommandFile(const std::string& path) { RunCommandFile(path, m_operations, m_view); }

} // namespace plclink
