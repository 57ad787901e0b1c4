// What the start-up and the shut-down leave to the configuration file and the command line. The
// default reads, writes and runs nothing, so the program starts with its defaults.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace plclink {

struct CommandRunResult {
    bool failed = false;
    bool actionRan = false; // an action word ran: the process ends with the exit code
    std::string failure;    // what failed, for standard error when no one sees the window
    // The commands that ran without counting as actions (/WRITEBYTE,, /MESSAGE, ...), for the line
    // that ends a run without an action word.
    std::vector<std::string> plainCommands;
};

class StartUpConfig {
public:
    virtual ~StartUpConfig() = default;

    // Called only when the name holds something (a file, or what cannot be read as one); false when
    // the file was not read whole, which was told.
    virtual bool readConfigFile(const std::string& /*path*/) { return true; }
    // Why the file was not written (the system's reason, or that it is kept as it stands); nothing
    // once it is.
    virtual std::optional<std::string> writeConfigFile(const std::string& /*path*/) { return std::nullopt; }
    // Called only when there are arguments; queues the commands they give. startFolder: the
    // current folder when the program started, which relative file names are taken from.
    virtual void parseCommandLine(const std::vector<std::string>& /*arguments*/, const std::string& /*startFolder*/) {}
    virtual bool commandsQueued() const { return false; }
    // Runs the queue, with the busy flag set, and empties it.
    virtual CommandRunResult runQueuedCommands() { return {}; }
    // The Download button's run of a command file's lines.
    virtual void runCommandFile(const std::string& /*path*/) {}
};

} // namespace plclink
