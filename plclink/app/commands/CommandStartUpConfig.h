// DOWNLOAD.CFG and the command line as the program's start-up and shut-down reach them.
#pragma once
#include "plclink/app/commands/CommandOperations.h"
#include "plclink/app/commands/CommandRun.h"
#include "plclink/lifecycle/StartUpConfig.h"

#include <string>
#include <vector>

namespace plclink {

class CommandStartUpConfig : public StartUpConfig {
public:
    // view may be null (no command-processing window).
    CommandStartUpConfig(CommandOperations& operations, CommandProgressView* view);

    // A file not read whole (it cannot be read, or a value is refused) is told and held: this run does
    // not write over it, nor over any other file held before, and no command line runs on the
    // settings it did not give.
    bool readConfigFile(const std::string& path) override;
    std::optional<std::string> writeConfigFile(const std::string& path) override;
    // Each argument one word, blanks and all.
    void parseCommandLine(const std::vector<std::string>& arguments, const std::string& startFolder) override;
    // Also a refused queue, whose run fails.
    bool commandsQueued() const override;
    // Empties the queue after every run, so a later command-file run does not run old commands again.
    CommandRunResult runQueuedCommands() override;
    void runCommandFile(const std::string& path) override;

private:
    // A file not read whole: its name as given, and the file it stands for, whatever the spelling.
    struct HeldFile {
        std::string path;
        std::string file;
    };

    CommandOperations& m_operations;
    CommandProgressView* m_view;
    std::vector<HeldFile> m_heldFiles;
};

} // namespace plclink
