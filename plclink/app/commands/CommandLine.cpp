#include "plclink/app/commands/CommandLine.h"

#include "plclink/app/commands/CommandWords.h"
#include "plclink/app/commands/Settings.h"
#include "plclink/image/files/H86Lines.h"
#include "plclink/lifecycle/AppState.h"
#include "plclink/lifecycle/MainState.h"
#include "plclink/link/base/AnsiTextFile.h"
#include "plclink/link/base/FilePaths.h"
#include "plclink/link/base/TextHelpers.h"
#include "plclink/link/base/WholeFileRead.h"
#include "plclink/link/feedback/Feedback.h"
#include "plclink/link/protocol/ProtocolState.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace plclink {

namespace {

constexpr std::size_t kCommandLineWords = 20;

void showCommandProcessing()
{
    gShowCommandProcessing = true;
    gShowCommandProcessingChecked = true;
    StateChanged(ShownState::ShowCommandsMark);
}

// The program made its own folder current: a relative name, of a file to read or to write, is the
// user's and means that name in the folder they started it from. No start folder: the current one.
std::string fromStartFolder(const std::string& name, const std::string& startFolder)
{
    if (startFolder.empty() || !IsRelativePath(name))
        return name;
    return startFolder + "/" + name;
}

// Upper-cased, but for a file name, which keeps its case. A value its word cannot take refuses the job;
// a file name is checked as the file the run will take.
void queueCommand(const std::string& command, const std::string& startFolder)
{
    std::string checked = command;
    if (const std::optional<FileNameCommand> named = FileNameCommandOf(command)) {
        checked = std::string(named->word) + "=" + fromStartFolder(named->fileName, startFolder);
        gCommandQueue.queue(checked);
    } else {
        gCommandQueue.queue(UpperCase(command, CaseRule::Latin1));
    }
    if (const std::optional<std::string> refusal = ValueRefusal(checked))
        gCommandQueue.refuse(*refusal);
}

// A job whose command file is missing or cannot be read did not run as written: its queue is
// refused, with the system's reason.
void queueCommandFile(const std::string& name, const std::string& startFolder)
{
    if (name.empty()) {
        gCommandQueue.refuse("No command file named after /CF");
        return;
    }
    std::error_code error;
    if (ReadCommandFile(fromStartFolder(name, startFolder), startFolder, &error))
        return;
    if (error == std::errc::no_such_file_or_directory)
        gCommandQueue.refuse("Command file not found: " + name);
    else
        gCommandQueue.refuse("Command file cannot be read: " + name + ": " + ReadFailureText(error));
}

// A byte below a blank (but the tab, which separates) or DEL is no part of a command: taken for a
// separator, it would let the word before it run, and it shows as nothing in a message.
// Refuses the queue for a command that holds a control byte; `where` names its place.
bool refusedForControlBytes(const std::string& command, const std::string& where)
{
    if (std::ranges::none_of(command, IsControlByte))
        return false;
    gCommandQueue.refuse(where + ": a control character in a command: " + ControlBytesShown(command));
    return true;
}

} // namespace

std::vector<std::string> SplitWords(const std::string& text)
{
    std::vector<std::string> words;
    bool inWord = false;
    for (const char c : text) {
        if (c == ' ' || c == '\t') {
            inWord = false;
            continue;
        }
        if (!inWord) {
            words.emplace_back();
            inWord = true;
        }
        words.back() += c;
    }
    return words;
}

void ParseCommandLine(const std::vector<std::string>& arguments, const std::string& startFolder)
{
    // Blanks before a word are no part of it; after it they are its value's ("/F=name.h86 ").
    std::vector<std::string> words;
    for (const std::string& argument : arguments)
        if (const std::size_t start = argument.find_first_not_of(" \t"); start != std::string::npos)
            words.push_back(argument.substr(start));
    // A job that would run in part runs not at all.
    if (words.size() > kCommandLineWords) {
        gCommandQueue.refuse("More than " + std::to_string(kCommandLineWords) +
                             " words on the command line; the first that would not run: " + words[kCommandLineWords]);
        words.resize(kCommandLineWords);
    }
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (refusedForControlBytes(words[i], "Command line word " + std::to_string(i + 1)))
            continue;
        const std::string upper = UpperCase(words[i], CaseRule::Latin1);
        // A word quoted with blanks is one command too: a further word in it would be ignored.
        if (!IsOneCommand(words[i]))
            gCommandQueue.refuse("Command line word " + std::to_string(i + 1) + ": more than one command: " + words[i]);
        const std::string_view word = MatchCommandWord(words[i]);
        if (word == "/NOVISIBLE") {
            gWindowVisible = false;
        } else if (word == "/SHOWCMD") {
            showCommandProcessing();
        } else if (upper.starts_with("/CF")) {
            // Only a bare /CF takes the next word: "/CF=" names no file.
            std::string name = words[i].substr(3);
            const bool withEquals = name.starts_with('=');
            if (withEquals)
                name.erase(0, 1);
            if (name.empty() && !withEquals && i + 1 < words.size())
                name = words[++i];
            queueCommandFile(name, startFolder);
        } else {
            queueCommand(words[i], startFolder);
        }
    }
}

bool ReadCommandFile(const std::string& path, const std::string& startFolder, std::error_code* error)
{
    std::error_code readError;
    const std::optional<std::string> text = ReadUtf8OrAnsiTextFile(path, readError);
    if (!text) {
        if (error)
            *error = readError;
        return false;
    }
    int number = 0;
    bool holdsACommand = false;
    for (const std::string_view line : SplitLines(*text)) {
        InstalledFeedback().processPendingWindowEvents();
        ++number;
        std::string command = TrimBlanksAndTabs(std::string(line));
        if (command.empty())
            continue;
        holdsACommand = true;
        if (refusedForControlBytes(command, "Command file " + path + ", line " + std::to_string(number)))
            continue;
        if (!command.starts_with("/"))
            command.insert(command.begin(), '/');
        // A line is one command: a further word on it would be ignored.
        if (!IsOneCommand(command))
            gCommandQueue.refuse("Command file " + path + ", line " + std::to_string(number) +
                                 ": more than one command: " + command);
        if (MatchCommandWord(command) == "/SHOWCMD")
            showCommandProcessing();
        else
            queueCommand(command, startFolder);
    }
    // A job of no command is most likely not the file that was meant.
    if (!holdsACommand)
        InstalledFeedback().tellWithoutDisplay("the command file " + path + " holds no command");
    return true;
}

} // namespace plclink
