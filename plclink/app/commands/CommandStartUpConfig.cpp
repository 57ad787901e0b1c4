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

void CommandStartUpConfig::readConfigFile(const std::string& path) { ReadConfigFile(path); }

bool CommandStartUpConfig::writeConfigFile(const std::string& path) { return WriteConfigFile(path); }

void CommandStartUpConfig::parseCommandLine(const std::vector<std::string>& arguments, const std::string& startFolder)
{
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
