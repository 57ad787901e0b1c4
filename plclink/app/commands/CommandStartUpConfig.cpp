/*
 * Ties the reading and writing of config files to the run of the queued commands. A config file
 * that fails to read is held in m_heldFiles, which later blocks writing to it and makes
 * parseCommandLine refuse the queue. Config files must therefore be read before the command line
 * is parsed, and the queue run after that.
 */
#include "plclink/app/commands/CommandStartUpConfig.h"

#include "plclink/app/commands/CommandLine.h"
#include "plclink/app/commands/ConfigFile.h"
#include "plclink/lifecycle/AppState.h"
#include "plclink/link/base/FilePaths.h"
#include "plclink/link/base/LinkState.h"

#include <algorithm>
#include <filesystem>

namespace plclink {

namespace {

// The file a name stands for, so that another spelling of it (through a link, with "./" or relative)
// is the same file.
std::string fileOf(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(ResolvePath(path), error);
    // Accepts a path whose last parts do not exist, so a file not yet written can be compared too.
    // On an error the path is only tidied as text: "/a/./b" becomes "/a/b".
    const std::filesystem::path file = std::filesystem::weakly_canonical(absolute, error);
    return (error ? absolute.lexically_normal() : file).string();
}

} // namespace

CommandStartUpConfig::CommandStartUpConfig(CommandOperations& operations, CommandProgressView* view)
    : m_operations(operations), m_view(view)
{
}

bool CommandStartUpConfig::readConfigFile(const std::string& path)
{
    if (ReadAndTellConfigFile(path))
        return true;
    m_heldFiles.push_back({path, fileOf(path)});
    return false;
}

std::optional<std::string> CommandStartUpConfig::writeConfigFile(const std::string& path)
{
    if (std::ranges::any_of(m_heldFiles, [file = fileOf(path)](const HeldFile& held) { return held.file == file; }))
        return "it was not read whole, and is kept as it stands";
    std::string reason;
    if (!WriteConfigFile(path, &reason))
        return reason;
    return std::nullopt;
}

void CommandStartUpConfig::parseCommandLine(const std::vector<std::string>& arguments, const std::string& startFolder)
{
    // The words are still parsed after this refusal, so /NOVISIBLE and /SHOWCMD take effect before
    // the run shows its warning.
    if (!m_heldFiles.empty())
        gCommandQueue.refuse("the settings in " + m_heldFiles.front().path +
                             " were not read whole: no command runs without them");
    ParseCommandLine(arguments, startFolder);
}

// A refused queue may be empty, as after a lone /CF with no name; it counts here so that the run
// can still report the refusal.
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
