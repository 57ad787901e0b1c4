/*
 * Answers the arguments that ask for text instead of a run and builds that text as one string,
 * printing nothing itself. CommandLineUsage joins hand-written paragraphs with lines made from the
 * setting table and the action words. The line builders pick rows by door or by kind, and
 * usageLine lays each picked row out in two columns. A word's line thus follows its table row,
 * while the prose around it has to be kept in step by hand.
 */
#include "plclink/app/commands/CommandUsage.h"

#include "plclink/app/commands/CommandValues.h"
#include "plclink/app/commands/CommandWordTable.h"
#include "plclink/link/base/FilePaths.h"
#include "plclink/link/serial/SerialLink.h"

#include <algorithm>

namespace plclink {

namespace {

// The three parts ProgramVersion hands to GetVersionText, in the order they are shown.
constexpr int kVersion[] = {1, 0, 0};
// The width the spelling is padded to before the description starts; it counts the two blanks of
// indent and the mark.
constexpr std::size_t kNameColumn = 28;

// A word and what its value is called, as it is written: "/COM=N", "/WRITEBYTE,ADDRESS,BYTE".
std::string spelling(const CommandWord& word)
{
    // A word ending in a comma carries its own separator, so "/WRITEBYTE," and "ADDRESS,BYTE" join
    // as they are; an "=" between them would show a form the word does not have.
    if (word.valueName.empty() || word.word.ends_with(','))
        return word.word + word.valueName;
    return word.word + "=" + word.valueName;
}

// One line a word: how it is written, what it does and the values it takes, as its check names them.
std::string usageLine(const CommandWord& word, const std::string& mark = {})
{
    // The mark goes in before the padding is measured, so marked and unmarked lines still align.
    std::string line = "  " + spelling(word) + mark;
    // "  /COM=N" is 8 characters long and gets 20 blanks. A spelling of 28 or more gets a single
    // blank: the size is unsigned, so subtracting without the test would wrap round to a huge
    // count.
    line += std::string(line.size() < kNameColumn ? kNameColumn - line.size() : 1, ' ') + word.does;
    // The rule of every address is said once, above the words.
    if (!word.takes.empty() && word.takes != RangeOf(RangedValue::HexAddress).what)
        line += ": " + word.takes;
    // The line brings its own line end, so the builders below append lines without a separator.
    return line + "\n";
}

// The lines of the action words whose kind is among those given. They come in the table's order;
// the order of the kinds in the list changes nothing.
std::string actionLines(std::initializer_list<WordKind> kinds)
{
    std::string text;
    for (const CommandWord& word : ActionWords())
        if (std::ranges::find(kinds, word.kind) != kinds.end())
            text += usageLine(word);
    return text;
}

// The words a command line and a command file take, marked when a settings file takes the key too.
std::string settingWordLines()
{
    // doors is a set of bits: 1 for the command words, 2 for the settings files, 3 for both. A
    // setting with 1 is listed plain, one with 3 gets the " *", and one with 2 is left to
    // settingsFileOnlyLines.
    std::string text;
    for (const Setting& setting : SettingTable())
        if (setting.doors & kCommandWords)
            text += usageLine(setting.word, setting.doors & kSettingsFiles ? " *" : "");
    return text;
}

// The keys a command line does not take. The test is for equality, not for the bit: a setting with
// both doors (3) already stands in settingWordLines with its mark and would otherwise be listed
// twice.
std::string settingsFileOnlyLines()
{
    std::string text;
    for (const Setting& setting : SettingTable())
        if (setting.doors == kSettingsFiles)
            text += usageLine(setting.word);
    return text;
}

} // namespace

// The match is exact and in this case only, unlike the command words, and the argument counts
// wherever it stands, even among words that would start a run.
bool AsksForUsage(const std::vector<std::string>& arguments)
{
    return std::ranges::any_of(arguments, [](const std::string& a) { return a == "--help" || a == "-h" || a == "/?"; });
}

// Independent of AsksForUsage: with both arguments given both functions say yes, and the caller's
// order of asking decides.
bool AsksForVersion(const std::vector<std::string>& arguments)
{
    return std::ranges::any_of(arguments, [](const std::string& a) { return a == "--version"; });
}

// Formatted anew at each call from kVersion, so a new version is set in that one place.
std::string ProgramVersion() { return GetVersionText(kVersion[0], kVersion[1], kVersion[2]); }

// The sections follow the tables: settings first, then the words of kind Action and ReadyAction,
// then the Plain ones under "Within a run". A further WordKind would appear in none of them until
// it is added to one of the lists here.
std::string CommandLineUsage()
{
    // Adjacent literals are joined before any "+" applies, so each "+" needs a std::string on one
    // side; two literals with a "+" between them do not compile. The application folder is asked
    // for at each call and shows the real path. Figures in the prose, such as the 201 commands of
    // a job, the rates and the exit codes, are plain text and do not change with the code they
    // describe.
    return "Usage: plclink [/WORD[=VALUE] ...]      plclink --help      plclink --version\n"
           "Without words the program opens its window. The words run at start-up in the order given, each\n"
           "argument one word (quote a name with blanks: \"/F=my app.h86\"); words match in any case, file\n"
           "names keep theirs. /COM=2 and /COM2 are one command; the value is what follows the first \"=\".\n"
           "/CF FILE or /CF=FILE runs the lines of FILE as words, one command a line; a job holds at most\n"
           "201 commands. A value outside its word's range, or a word that is not one (/STOPNOW), fails the\n"
           "run before anything runs. A relative file name is taken from the folder the program was\n"
           "started from. The file words (/DOWNLOAD, /UPLOAD, /VERIFY, ...) take the file of the last /F.\n"
           "A run with an action word ends the program when its last command has run or the first has\n"
           "failed; without a display every run ends by itself, a failed one naming on standard error the\n"
           "command that failed.\n"
           "\n"
           "Examples:\n"
           "  plclink /NOVISIBLE /COM=1 /F=app.h86 /DOWNLOAD /RUN\n"
           "      download app.h86 over COM1 (its device from QEL_COM1) and start the program\n"
           "  plclink /CAN=0 /BAUDRATE=250 /MODUL=5 /F=app.h86 /VERIFY\n"
           "      compare app.h86 with CAN node 5 at 250 kbit/s\n"
           "  plclink /CF job.txt\n"
           "      run the commands of job.txt, such as /RS232, /F=upload.h86, /DLFILE and /UPLOAD\n"
           "\n"
           "N is a whole decimal number, HEX one to eight hexadecimal digits (\"H\", \"&\" or \"0x\" may stand\n"
           "with them). The area words (/DLFILE ... /PLCPARAMETERFILE) choose what the next transfer takes;\n"
           "the first of a run clears the others.\n"
           "\n"
           "Settings (* also a key of DOWNLOAD.CFG):\n" +
           settingWordLines() + "Actions:\n" + actionLines({WordKind::Action, WordKind::ReadyAction}) +
           "Within a run:\n" + actionLines({WordKind::Plain}) +
           "\n"
           "DOWNLOAD.CFG is read at start from the program's folder, " +
           AppFolder() +
           ",\n"
           "and written there when the window closes, unless /NOWRITECFG; a run with an action word leaves\n"
           "it as it was. One \"/KEY=VALUE\" a line, the keys marked * above and these, taking the values\n"
           "the words take; /FCFG=FILE reads a file of the same form:\n" +
           settingsFileOnlyLines() +
           "A settings file that cannot be read, or holds a refused value, is named with its line and\n"
           "reason, fails every command line and is not written over.\n"
           "Without a display a message box writes its title and text to standard error and answers at\n"
           "once: a question with the answer /AUTOANSWER presets, else with the one that changes nothing,\n"
           "and the run fails.\n"
           "\n"
           "Environment:\n"
           "  QEL_COMn                  the device of COM port n, as in QEL_COM1=/dev/ttyUSB0; else /dev/ttyS<n-1>\n"
           "  QEL_CAN_ADAPTER           the CAN adapter's interface (can0 unless set)\n"
           "  CANBUS_PLUGIN             the CAN plugin (socketcan unless set; virtualcan for the simulators)\n"
           "  XDG_CONFIG_HOME           the folder of the password key (~/.config unless set)\n"
           "\n"
           "Exit codes: 0 every command succeeded, or the window was closed; 1 a command failed,\n"
           "DOWNLOAD.CFG could not be read whole, or not written at the end of a run without a\n"
           "display, or another instance of the program runs; 130, 143 and 129 SIGINT, SIGTERM and\n"
           "SIGHUP ended the run.\n";
}

} // namespace plclink
