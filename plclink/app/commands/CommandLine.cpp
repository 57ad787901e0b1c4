#include "plclink/app/commands/CommandLine.h"

#include "plclink/app/commands/Settings.h"
#include "plclink/image/files/H86Lines.h"
#include "plclink/lifecycle/MainState.h"
#include "plclink/link/base/AnsiTextFile.h"
#include "plclink/link/base/AppState.h"
#include "plclink/link/base/FilePaths.h"
#include "plclink/link/base/ProtocolState.h"
#include "plclink/link/base/TextHelpers.h"
#include "plclink/link/feedback/ControlNames.h"
#include "plclink/link/feedback/Waits.h"

#include <optional>

namespace plclink {

namespace {

constexpr std::size_t kCommandLineWords = 20;

void showCommandProcessing()
{
    gShowCommandProcessing = true;
    SetMenuCheck(controls::mnuShowCommands, true);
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

void ParseCommandLine(const std::string& commandLine)
{
    for (const std::string& word : SplitCommandLine(commandLine, kCommandLineWords)) {
        const std::string upper = UpperCaseText(word);
        if (upper.starts_with("/NOVISIBLE")) {
            gWindowVisible = false;
        } else if (upper.starts_with("/SHOWCMD")) {
            showCommandProcessing();
        } else if (upper.starts_with("/CF")) {
            const std::string name = Trim(upper.substr(3));
            if (!name.empty() && FileExists(name))
                ReadCommandFile(name);
        } else {
            gCommandQueue.queue(upper);
        }
    }
}

bool ReadCommandFile(const std::string& path)
{
    const std::optional<std::string> text = ReadAnsiTextFile(path);
    if (!text)
        return false;
    for (const std::string_view line : SplitLines(*text)) {
        ProcessPendingWindowEvents();
        std::string command = UpperCaseText(Trim(std::string(line)));
        if (command.empty())
            continue;
        if (!command.starts_with("/"))
            command.insert(command.begin(), '/');
        if (command.starts_with("/SHOWCMD"))
            showCommandProcessing();
        else
            gCommandQueue.queue(command);
    }
    return true;
}

} // namespace plclink
