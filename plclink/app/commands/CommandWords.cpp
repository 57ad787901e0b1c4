#include "plclink/app/commands/CommandWords.h"

#include "plclink/app/commands/CommandWordTable.h"
#include "plclink/app/commands/Settings.h"
#include "plclink/link/base/LinkState.h"

#include <algorithm>

namespace plclink {

namespace {

constexpr std::size_t kLongestCanCommand = 6;

// Two words match more narrowly than "the command begins with the word".
bool matches(const std::string& command, const std::string& word)
{
    if (!command.starts_with(word))
        return false;
    if (word == "/CAN")
        return command.size() <= kLongestCanCommand;
    if (word == "/F")
        return !command.starts_with("/FUNCTIONBLOCK");
    return true;
}

const CommandWord* findWord(const std::string& command)
{
    for (const auto* table : {&SettingWords(), &ActionWords()})
        for (const CommandWord& word : *table)
            if (matches(command, word.word))
                return &word;
    return nullptr;
}

std::string withoutEquals(std::string command)
{
    std::erase(command, '=');
    return command;
}

// The command's word and the value behind it: upper-cased unless it names a file.
struct Matched {
    const CommandWord* word = nullptr;
    std::string value;
};

Matched match(const std::string& command)
{
    const std::string text = withoutEquals(command);
    const std::string upper = UpperCaseText(text);
    const CommandWord* word = findWord(upper);
    if (!word)
        return {};
    // Upper-casing keeps every byte in its place, so the word spans the same bytes in both.
    return {word, (word->namesFile ? text : upper).substr(word->word.size())};
}

} // namespace

std::vector<std::string_view> CommandWordOrder()
{
    std::vector<std::string_view> order;
    for (const auto* table : {&SettingWords(), &ActionWords()})
        for (const CommandWord& word : *table)
            order.push_back(word.word);
    return order;
}

std::string_view MatchCommandWord(const std::string& command)
{
    const CommandWord* word = match(command).word;
    return word ? std::string_view(word->word) : std::string_view();
}

std::optional<FileNameCommand> FileNameCommandOf(const std::string& command)
{
    const Matched matched = match(command);
    if (!matched.word || !matched.word->namesFile)
        return std::nullopt;
    return FileNameCommand{matched.word->word, matched.value};
}

bool CarryOutCommand(const std::string& command, CommandRunState& run, CommandOperations& operations)
{
    const Matched matched = match(command);
    if (!matched.word)
        return false;
    const CommandWord& word = *matched.word;
    if (word.kind == WordKind::Action || word.kind == WordKind::ReadyAction)
        gActionCommand = true;
    if (word.kind == WordKind::ReadyAction && !gInterfaceReady)
        return false;
    const bool result = word.carryOut(matched.value, run, operations);
    return word.kind == WordKind::Setting || result;
}

} // namespace plclink
