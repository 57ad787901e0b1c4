// The rows of the word table, shared by the setting words, the action words and the matcher.
#pragma once
#include "plclink/app/commands/CommandWords.h"

#include <functional>
#include <string>
#include <vector>

namespace plclink {

// value: the command after its word, without "=", upper-cased unless the word names a file. The
// result counts for the words that are not settings.
using WordEffect = std::function<bool(const std::string& value, CommandRunState& run, CommandOperations& operations)>;

struct CommandWord {
    std::string word;
    WordKind kind;
    WordEffect carryOut;
    bool namesFile = false; // the value is a file name: its case is kept
};

// In the order they are tried.
const std::vector<CommandWord>& SettingWords();
const std::vector<CommandWord>& ActionWords();

} // namespace plclink
