// The rows of the word table, shared by the setting words, the action words and the matcher.
#pragma once
#include "plclink/app/commands/CommandWords.h"

#include <cstdint>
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
    // The word's line of the usage: what its value is called ("N", "HEX", "FILE"; none for a word of
    // no value), what it does and the values it takes, as its check names them.
    std::string valueName = {};
    std::string does = {};
    std::string takes = {};
};

// Where a setting comes from: the command words are the command line's and the command files' (one
// matcher reads both), the settings files DOWNLOAD.CFG and those /FCFG and "Load Configuration" read
// (one reader).
enum SettingDoor : unsigned {
    kCommandWords = 1,
    kSettingsFiles = 2,
};

// The values of a settings file that take effect only after its last line, each from the last line
// of its key.
struct KeptValues {
    std::optional<std::int16_t> canBaudrate;
    std::optional<std::int32_t> rs232Baudrate;
    std::optional<std::string> language;
    std::optional<std::string> fileName;
    std::optional<std::string> path;
    std::string passwordNotUsed; // why a password line kept as it stands gave no password
};

// A settings-file line's effect. value: the line after its "=", upper-cased; asRead: the same part
// of the line as it was read.
using KeyEffect = std::function<void(const std::string& value, const std::string& asRead, KeptValues& kept)>;
// The setting's line as the writer puts it, nothing when it writes none.
using LineWriter = std::function<std::optional<std::string>()>;

// One setting, the same at every door: its word (name, value reach, check, usage) and, where it has
// one, its effect as a command word (`word.carryOut`), as a settings-file key ("/NAME" alone, or
// "/NAME=VALUE") and its line written back.
struct Setting {
    CommandWord word;
    unsigned doors = kCommandWords;
    KeyEffect fromFile = {};
    LineWriter written = {};
};

// Every setting once, in the order the writer puts their lines; order does not decide a match.
const std::vector<Setting>& SettingTable();
// The settings file's key that is exactly this name (upper case, without "="), nothing for another.
const Setting* SettingsFileKey(const std::string& name);
// What the kept values of a settings file do after its last line.
void ApplyKeptValues(const KeptValues& kept);

// The word with its value's reach, and the check of its value when it has one.
CommandWord Taking(WordValue value, CommandWord word, ValueCheck check = {});
// A word of one word of value: a number, an address, a code.
CommandWord TakingToken(CommandWord word, ValueCheck check = {});

// The command words of the setting table, and the words of the actions. A command is the longest
// word it begins with.
const std::vector<CommandWord>& SettingWords();
const std::vector<CommandWord>& ActionWords();

} // namespace plclink
