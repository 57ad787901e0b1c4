#include "plclink/app/commands/CommandUsage.h"

#include "plclink/app/commands/CommandWordTable.h"
#include "plclink/link/base/FilePaths.h"

#include <algorithm>

namespace plclink {

namespace {

constexpr std::size_t kLineWidth = 100;

// The words of the kinds, wrapped into indented lines.
std::string wordList(std::initializer_list<WordKind> kinds)
{
    std::string text;
    std::string line = " ";
    for (const auto* table : {&SettingWords(), &ActionWords()})
        for (const CommandWord& word : *table) {
            if (std::ranges::find(kinds, word.kind) == kinds.end())
                continue;
            if (line.size() + 1 + word.word.size() > kLineWidth) {
                text += line + "\n";
                line = " ";
            }
            line += " " + word.word;
        }
    return text + line + "\n";
}

} // namespace

bool AsksForUsage(const std::vector<std::string>& arguments)
{
    return std::ranges::any_of(arguments, [](const std::string& a) { return a == "--help" || a == "-h" || a == "/?"; });
}

std::string CommandLineUsage()
{
    return "Usage: plclink [/WORD[=VALUE] ...]\n"
           "Without words the program opens its window. The words run at start-up in the order given\n"
           "(/COM=2 and /COM2 are one command; case does not matter); /CFFILE runs the lines of FILE as\n"
           "words. A run with an action word ends the program when its last command has run or the\n"
           "first has failed.\n"
           "\n"
           "Settings:\n" +
           wordList({WordKind::Setting}) + "Actions:\n" + wordList({WordKind::Action, WordKind::ReadyAction}) +
           "Within a run:\n" + wordList({WordKind::Plain}) +
           "\n"
           "DOWNLOAD.CFG is read at start from the program's folder, " +
           AppFolder() +
           ",\n"
           "and written there when the window closes, unless /NOWRITECFG; a run with an action word\n"
           "leaves it as it was.\n"
           "Without a display a message box writes its title and text to standard error and takes\n"
           "its default button (/AUTOANSWER presets the answer to questions).\n"
           "\n"
           "Exit codes: 0 every command succeeded, or the window was closed; 1 a command failed, or\n"
           "another instance of the program runs.\n";
}

} // namespace plclink
