#include "plclink/app/commands/CommandWords.h"

#include "plclink/app/commands/CommandLine.h"
#include "plclink/app/commands/CommandWordTable.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/TextHelpers.h"
#include "plclink/link/feedback/Feedback.h"

#include <algorithm>
#include <cctype>

namespace plclink {

namespace {

constexpr std::size_t kLongestCanCommand = 6;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// A byte of a word: a letter, also one beyond ASCII, or a digit.
bool isWordCharacter(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return std::isalnum(byte) != 0 || byte >= 0x80;
}

// What follows the word's characters in the command as given, every "=" kept.
std::string restAfterWord(const std::string& command, std::size_t wordLength)
{
    std::size_t at = 0;
    for (std::size_t taken = 0; at < command.size() && taken < wordLength; ++at)
        if (command[at] != '=')
            ++taken;
    return command.substr(at);
}

// A word of no value ends where it ends: a letter or a digit behind it makes another word
// ("/STOPNOW"), a "/" stuck to it a second one ("/IDENTITY/RUN", "/RUN;/STOP"). A sign may close
// it ("/RUN;", "/DEBUG=1"), and a blank part it from what follows.
bool endsWithTheWord(const std::string& rest)
{
    if (!rest.empty() && isWordCharacter(rest.front()))
        return false;
    const std::string_view stuck(rest.begin(), std::ranges::find_if(rest, isBlank));
    return stuck.find('/') == std::string_view::npos;
}

// Two words match more narrowly than "the command begins with the word", and so does every word of
// no value.
bool matches(const std::string& upper, const std::string& given, const CommandWord& word)
{
    if (!upper.starts_with(word.word))
        return false;
    if (word.word == "/CAN")
        return upper.size() <= kLongestCanCommand;
    if (word.word == "/F")
        return !upper.starts_with("/FUNCTIONBLOCK");
    if (word.value == WordValue::None)
        return endsWithTheWord(restAfterWord(given, word.word.size()));
    return true;
}

const CommandWord* findWord(const std::string& upper, const std::string& given)
{
    for (const auto* table : {&SettingWords(), &ActionWords()})
        for (const CommandWord& word : *table)
            if (matches(upper, given, word))
                return &word;
    return nullptr;
}

std::string withoutEquals(std::string command)
{
    std::erase(command, '=');
    return command;
}

// A file name as it was given: what follows the word's characters and the "=" behind them, its own
// "=" kept.
std::string fileNameAfter(const std::string& command, std::size_t wordLength)
{
    std::string rest = restAfterWord(command, wordLength);
    rest.erase(0, rest.find_first_not_of('='));
    return rest;
}

// The command's word and the value behind it: upper-cased and without "=", unless it names a file.
struct Matched {
    const CommandWord* word = nullptr;
    std::string value;
};

Matched match(const std::string& command)
{
    const std::string upper = UpperCase(withoutEquals(command), CaseRule::Latin1);
    const CommandWord* word = findWord(upper, command);
    if (!word)
        return {};
    const std::size_t length = word->word.size();
    return {word, word->namesFile ? fileNameAfter(command, length) : upper.substr(length)};
}

} // namespace

CommandWord Taking(WordValue value, CommandWord word, ValueCheck check)
{
    word.value = value;
    word.check = std::move(check);
    return word;
}

CommandWord TakingToken(CommandWord word, ValueCheck check)
{
    return Taking(WordValue::Token, std::move(word), std::move(check));
}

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

std::optional<std::string> ValueRefusal(const std::string& command)
{
    const Matched matched = match(command);
    if (!matched.word || !matched.word->check)
        return std::nullopt;
    const std::optional<std::string> reason = matched.word->check(matched.value);
    if (!reason)
        return std::nullopt;
    const std::string given = Trim(fileNameAfter(command, matched.word->word.size()));
    // A word spelt with its separator ("/WRITEBYTE,") is named without it.
    std::string name = matched.word->word;
    if (!name.empty() && (name.back() == ',' || name.back() == '='))
        name.pop_back();
    return name + " cannot take \"" + given + "\": " + *reason;
}

bool IsOneCommand(const std::string& line)
{
    const Matched matched = match(line);
    if (!matched.word)
        return true;
    const std::vector<std::string> words = SplitWords(matched.value);
    switch (matched.word->value) {
    case WordValue::None: return words.empty() || (words.size() == 1 && matched.value.starts_with(words.front()));
    case WordValue::Token: return words.size() <= 1;
    // A known word after a blank is a command of its own ("/F=app.h86 /VERIFY"); other words are
    // the value's ("/F=my app.h86", "/MESSAGE DOWNLOAD DONE").
    case WordValue::Text: {
        const bool stuckToTheWord = !matched.value.empty() && !isBlank(matched.value.front());
        return std::ranges::none_of(words.begin() + (stuckToTheWord ? 1 : 0), words.end(),
                                    [](const std::string& word) { return !MatchCommandWord(word).empty(); });
    }
    case WordValue::Comment: break;
    }
    return true;
}

bool CarryOutCommand(const std::string& command, CommandRunState& run, CommandOperations& operations)
{
    const Matched matched = match(command);
    if (!matched.word)
        return false;
    const CommandWord& word = *matched.word;
    const bool action = word.kind == WordKind::Action || word.kind == WordKind::ReadyAction;
    if (action)
        gActionCommand = true;
    if (word.kind == WordKind::ReadyAction && !gInterfaceReady)
        return false;
    Feedback& feedback = InstalledFeedback();
    const std::size_t told = feedback.outcomesTold();
    const bool result = word.carryOut(matched.value, run, operations);
    // Without a display an action that said nothing of how it ended says that it was done.
    if (action && result && feedback.outcomesTold() == told)
        feedback.tellWithoutDisplay(command + " done (" + feedback.operationSummary() + ")");
    if (word.kind == WordKind::Plain && result)
        run.plainCommands.push_back(command);
    return word.kind == WordKind::Setting || result;
}

} // namespace plclink
