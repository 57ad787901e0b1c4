#include "plclink/app/commands/CommandUsage.h"

#include "plclink/app/commands/CommandWordTable.h"
#include "plclink/link/base/FilePaths.h"

#include <algorithm>

namespace plclink {

namespace {

constexpr std::size_t kLineWidth = 100;

// A word that ends in its separator is shown with its values, so the comma reads as part of it.
std::string usageName(const std::string& word) { return word.ends_with(',') ? word + "ADDRESS,VALUE" : word; }

// The words of the kinds, wrapped into indented lines.
std::string wordList(std::initializer_list<WordKind> kinds)
{
    std::string text;
    std::string line = " ";
    for (const auto* table : {&SettingWords(), &ActionWords()})
        for (const CommandWord& word : *table) {
            if (std::ranges::find(kinds, word.kind) == kinds.end())
                continue;
            if (line.size() + 1 + usageName(word.word).size() > kLineWidth) {
                text += line + "\n";
                line = " ";
            }
            line += " " + usageName(word.word);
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
           "(/COM=2 and /COM2 are one command; words match in any case, file names keep theirs);\n"
           "/CF FILE or /CF=FILE runs the lines of FILE as words. Each argument is one word: a name with\n"
           "blanks is given quoted, as in plclink \"/F=my app.h86\" /VERIFY. A word ends where it ends\n"
           "(/STOPNOW and /IDENTITY/RUN are unknown words), and a value outside its word's range (see\n"
           "the README) fails the run before anything runs. A file name means exactly the file of\n"
           "that spelling; a relative one is taken from the folder the program was started from, for the\n"
           "files a run reads and for those it writes (/UPLOAD, /UPLOADFILE). A run with an action word\n"
           "ends the program when its last command has run or the first has failed; with a display any\n"
           "other run leaves the window open. Without a display every run ends by itself: a failed one\n"
           "naming on standard error the command that failed, a run of settings alone as if the window\n"
           "were closed at once, and a start without words at once, as it has nothing to do.\n"
           "A word that works on a file (/DOWNLOAD, /UPLOAD, /VERIFY, /DOWNLOADFILE, /UPLOADFILE,\n"
           "/ADDCHECKSUM, /ADDCHECKSUMANYFILE) takes the file the last /F=NAME before it named; without\n"
           "one it fails at once, before the controller is asked.\n"
           "\n"
           "Settings:\n" +
           wordList({WordKind::Setting}) + "Actions:\n" + wordList({WordKind::Action, WordKind::ReadyAction}) +
           "Within a run:\n" + wordList({WordKind::Plain}) +
           "\n"
           "DOWNLOAD.CFG is read at start from the program's folder, " +
           AppFolder() +
           ",\n"
           "and written there when the window closes, unless /NOWRITECFG; a run with an action word\n"
           "leaves it as it was, and so does a start without words and without a display. Its values\n"
           "follow the command line's rules; a DOWNLOAD.CFG that cannot be read, or holds a refused\n"
           "value, is named with its line and reason, fails every command line and is not written over.\n"
           "Without a display a message box writes its title and text to standard error and answers\n"
           "at once: a question with the answer /AUTOANSWER presets, else with the one that changes\n"
           "nothing, and the run fails.\n"
           "\n"
           "Exit codes: 0 every command succeeded, or the window was closed; 1 a command failed,\n"
           "DOWNLOAD.CFG could not be read whole, or not written at the end of a run without a\n"
           "display, or another instance of the program runs.\n";
}

} // namespace plclink
