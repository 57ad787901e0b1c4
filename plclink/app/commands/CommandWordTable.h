// The rows of the word table, shared by the setting words, the action words and the matcher.
#pragma once
#include "plclink/app/commands/CommandWords.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace plclink {

// value: the command after its word, upper-cased and without "=" unless the word names a file,
// whose name stays as given. The result counts for the words that are not settings.
using WordEffect = std::function<bool(const std::string& value, CommandRunState& run, CommandOperations& operations)>;

// How much of a command-file line a word's value takes: a line holds one command, so whatever its
// value does not take would be ignored.
enum class WordValue {
    None,    // nothing: a sign may close the word ("/RUN;"), but no letter, digit or further word
    Token,   // one word, from the word itself or after a blank ("/COM2", "/COM 2")
    Text,    // the rest of the line, blanks and all ("/MESSAGE DOWNLOAD DONE", a file name), but no
             // further word after a blank
    Comment, // the rest of the line, whatever it holds ("/REM /DOWNLOAD" leaves the download out)
};

// Why the value cannot be taken, said after "cannot take VALUE: "; nothing when it can.
using ValueCheck = std::function<std::optional<std::string>(const std::string& value)>;

struct CommandWord {
    std::string word;
    WordKind kind;
    WordEffect carryOut;
    bool namesFile = false; // the value is a file name, kept as given
    WordValue value = WordValue::None;
    ValueCheck check = {}; // refuses a job that holds a value the word cannot take
};

// The word with its value's reach, and the check of its value when it has one.
CommandWord Taking(WordValue value, CommandWord word, ValueCheck check = {});
// A word of one word of value: a number, an address, a code.
CommandWord TakingToken(CommandWord word, ValueCheck check = {});

// In the order they are tried.
const std::vector<CommandWord>& SettingWords();
const std::vector<CommandWord>& ActionWords();

} // namespace plclink
