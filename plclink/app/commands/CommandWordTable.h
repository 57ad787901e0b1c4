// The rows of the word table, shared by the setting words, the action words and the matcher.
#pragma once
#include "plclink/app/commands/CommandWords.h"

#include <functional>
#include <string>
#include <vector>

namespace plclink {

// value: the command after its word, upper-cased and without "=" unless the word names a file,
// whose name stays as given. The result counts for the words that are not settings.
using WordEffect = std::function<bool(const std::string& value, CommandRunState& run, CommandOperations& operations)>;

struct CommandWord {
    std::string word;
    WordKind kind;
    WordEffect carryOut;
    bool namesFile = false; // the value is a file name, kept as given
};

// In the order they are tried.
const std::vector<CommandWord>& SettingWords();
const std::vector<CommandWord>& ActionWords();

} // namespace plclink
