#include "plclink/app/commands/CommandLine.h"

#include "plclink/app/commands/CommandWords.h"
#include "plclink/app/commands/Settings.h"
#include "plclink/app/state/AppState.h"
#include "plclink/image/files/H86Lines.h"
#include "plclink/lifecycle/MainState.h"
#include "plclink/link/base/AnsiTextFile.h"
#include "plclink/link/base/FilePaths.h"
#include "plclink/link/base/TextHelpers.h"
#include "plclink/link/feedback/ControlNames.h"
#include "plclink/link/feedback/MenuSettings.h"
#include "plclink/link/feedback/Waits.h"
#include "plclink/link/protocol/ProtocolState.h"

#include <optional>

namespace plclink {

namespace {

constexpr std::size_t kCommandLineWords = 20;

void showCommandProcessing()
{
    gShowCommandProcessing = true;
    SetMenuSetting(gShowCommandProgress, controls::mnuShowCommands, true);
}

// The program made its own folder current: a relative name, of a file to read or to write, is the
// user's and means that name in the folder they started it from. No start folder: the current one.
std::string fromStartFolder(const std::string& name, const std::string& startFolder)
{
    if (startFolder.empty() || !IsRelativePath(name))
        return name;
    return startFolder + "/" + name;
}

// Upper-cased, but for a file name, which keeps its case.
void queueCommand(const std::string& command, const std::string& startFolder)
{
    if (const std::optional<FileNameCommand> named = FileNameCommandOf(command))
        gCommandQueue.queue(std::string(named->word) + "=" + fromStartFolder(named->fileName, startFolder));
    else
        gCommandQueue.queue(UpperCase(command, CaseRule::Latin1));
}

// A job whose command file is missing did not run as written: its queue is refused.
void queueCommandFile(const std::string& name, const std::string& startFolder)
{
    if (name.empty()) {
        gCommandQueue.refuse("No command file named after /CF");
        return;
    }
    const std::string path = fromStartFolder(name, startFolder);
    if (!FileExists(path))
        gCommandQueue.refuse("Command file not found: " + name);
    else if (!ReadCommandFile(path, startFolder))
        gCommandQueue.refuse("Command file cannot be read: " + name);
}

} // namespace

std::vector<std::string> SplitCommandLine(const std::string& commandLine, std::size_t maxWords)
{
    std::vector<std::string> words;
    bool inWord = false;
    for (const char c : commandLine) {
        if (c == ' ' || c == '\t') {
            inWord = false;
            continue;
        }
        if (!inWord) {
            if (words.size() == maxWords)
                break;
            words.emplace_back();
            inWord = true;
        }
        words.back() += c;
    }
    return words;
}

void ParseCommandLine(const std::string& commandLine, const std::string& startFolder)
{
    const std::vector<std::string> words = SplitCommandLine(commandLine, kCommandLineWords);
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string upper = UpperCase(words[i], CaseRule::Latin1);
        if (upper.starts_with("/NOVISIBLE")) {
            gWindowVisible = false;
        } else if (upper.starts_with("/SHOWCMD")) {
            showCommandProcessing();
        } else if (upper.starts_with("/CF")) {
            std::string name = words[i].substr(3);
            if (name.starts_with('='))
                name.erase(0, 1);
            if (name.empty() && i + 1 < words.size())
                name = words[++i];
            queueCommandFile(name, startFolder);
        } else {
            queueCommand(words[i], startFolder);
        }
    }
}

bool ReadCommandFile(const std::string& path, const std::string& startFolder)
{
    const std::optional<std::string> text = ReadAnsiTextFile(path);
    if (!text)
        return false;
    for (const std::string_view line : SplitLines(*text)) {
        ProcessPendingWindowEvents();
        std::string command = Trim(std::string(line));
        if (command.empty())
            continue;
        if (!command.starts_with("/"))
            command.insert(command.begin(), '/');
        if (UpperCase(command, CaseRule::Latin1).starts_with("/SHOWCMD"))
            showCommandProcessing();
        else
            queueCommand(command, startFolder);
    }
    return true;
}

} // namespace plclink
