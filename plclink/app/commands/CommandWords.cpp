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

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// A byte of a word: a letter, also one beyond ASCII, or a digit.
bool isWordCharacter(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return std::isalnum(byte) != 0 || byte >= 0x80;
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

// What a word's value holds: the rest of the command, after the one "=" that may stand behind the
// word; a further "=" is the value's ("/COM=1=2" is no port 12).
std::string valueAfter(const std::string& command, std::size_t wordLength)
{
    std::string rest = command.substr(wordLength);
    if (rest.starts_with('='))
        rest.erase(0, 1);
    return rest;
}

// Every word of no value ends where it ends; /CAN takes a board, not the letters of another word
// ("/CANINT5"): a letter stuck to it makes no value of its own.
bool matches(const std::string& upper, const CommandWord& word)
{
    if (!upper.starts_with(word.word))
        return false;
    const std::string rest = upper.substr(word.word.size());
    if (word.word == "/CAN")
        return rest.empty() || rest.front() == '=' || std::isalpha(static_cast<unsigned char>(rest.front())) == 0;
    if (word.value == WordValue::None)
        return endsWithTheWord(rest);
    return true;
}

// The longest word the command begins with, so that no order of the tables decides ("/F" and
// "/FCFG", "/DOWNLOAD" and "/DOWNLOADFILE").
const CommandWord* findWord(const std::string& upper)
{
    const CommandWord* found = nullptr;
    for (const auto* table : {&SettingWords(), &ActionWords()})
        for (const CommandWord& word : *table)
            if ((!found || word.word.size() > found->word.size()) && matches(upper, word))
                found = &word;
    return found;
}

// The command's word and the value behind it: upper-cased, unless it names a file.
struct Matched {
    const CommandWord* word = nullptr;
    std::string value;
};

Matched match(const std::string& command)
{
    const std::string upper = UpperCase(command, CaseRule::Latin1);
    const CommandWord* word = findWord(upper);
    if (!word)
        return {};
    const std::size_t length = word->word.size();
    return {word, valueAfter(word->namesFile ? command : upper, length)};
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
    const std::string given = Trim(valueAfter(command, matched.word->word.size()));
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
