// The words of the command language: matching a queued command to its word and carrying it out.
#pragma once
#include "plclink/app/commands/CommandOperations.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plclink {

// What one run keeps between its commands.
struct CommandRunState {
    bool fileOptionsSet = false; // a file-area word ran: the areas were cleared for this run
    bool exitRequested = false;  // /EXIT ran: no further command
    // The commands that did their work without counting as actions (/WRITEBYTE,, /MESSAGE, ...), in
    // their order: a run without an action word still says what it did.
    std::vector<std::string> plainCommands;
};

enum class WordKind {
    Setting,     // never fails, never counts as an action
    Plain,       // /DELAY, /MESSAGE, /WRITEBYTE, ...: its outcome counts, no action
    Action,      // sets gActionCommand before it runs
    ReadyAction, // an action that fails at once while gInterfaceReady is clear
};

// The word a queued command matches (compared in upper case, the longest word it begins with);
// empty when it matches none.
std::string_view MatchCommandWord(const std::string& command);

// A command whose word names a file: the word, and the file name behind it as it was given.
struct FileNameCommand {
    std::string_view word;
    std::string fileName;
};
std::optional<FileNameCommand> FileNameCommandOf(const std::string& command);

// Why the command cannot run as written, which refuses its whole job before the job's first
// command: a value its word cannot take ("/COM cannot take "0": a port number is 1 to 255"). Nothing
// when it can, or when it matches no word (the run fails at it).
std::optional<std::string> ValueRefusal(const std::string& command);

// Whether a command-file line is one command: a word that takes no value, or a value of one word,
// leaves no further word on the line.
bool IsOneCommand(const std::string& line);

// Carries out the command; false when it matches no word or its word failed.
bool CarryOutCommand(const std::string& command, CommandRunState& run, CommandOperations& operations);

} // namespace plclink
