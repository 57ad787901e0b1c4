#include "plclink/app/commands/CommandWords.h"

#include "plclink/app/commands/CommandWordTable.h"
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
    const CommandWord* word = findWord(withoutEquals(command));
    return word ? std::string_view(word->word) : std::string_view();
}

bool CarryOutCommand(const std::string& command, CommandRunState& run, CommandOperations& operations)
{
    const std::string text = withoutEquals(command);
    const CommandWord* word = findWord(text);
    if (!word)
        return false;
    if (word->kind == WordKind::Action || word->kind == WordKind::ReadyAction)
        gActionCommand = true;
    if (word->kind == WordKind::ReadyAction && !gInterfaceReady)
        return false;
    const bool result = word->carryOut(text.substr(word->word.size()), run, operations);
    return word->kind == WordKind::Setting || result;
}

} // namespace plclink
