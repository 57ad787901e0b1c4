// The table of settings: every setting once, with its word, its settings-file key and its line.
#include "platform/comm/CommControl.h"
#include "plclink/app/commands/CommandValues.h"
#include "plclink/app/commands/CommandWordTable.h"
#include "plclink/app/commands/ConfigFile.h"
#include "plclink/app/commands/PasswordProtection.h"
#include "plclink/app/commands/Settings.h"
#include "plclink/diag/controller/ServiceCode.h"
#include "plclink/image/ImageState.h"
#include "plclink/image/files/CrcSetting.h"
#include "plclink/image/files/H86Lines.h"
#include "plclink/image/transfer/DownloadFileLoading.h"
#include "plclink/lifecycle/AppState.h"
#include "plclink/lifecycle/MainState.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/base/FilePaths.h"
#include "plclink/link/base/HexText.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/TextHelpers.h"
#include "plclink/link/can/CanLink.h"
#include "plclink/link/context/SerialPorts.h"
#include "plclink/link/feedback/Feedback.h"
#include "plclink/link/feedback/MessageBoxes.h"
#include "plclink/link/protocol/Interface.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/protocol/ProtocolSwitch.h"
#include "plclink/link/serial/SerialLink.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <utility>

namespace plclink {

namespace {

using ValueEffect = std::function<void(const std::string& value)>;

// A setting word never fails.
WordEffect asWordEffect(ValueEffect effect)
{
    // The run state and the operations are dropped here, and true goes back whatever the effect
    // did; a word that needs either of them sets carryOut itself.
    return [effect = std::move(effect)](const std::string& value, CommandRunState&, CommandOperations&) {
        effect(value);
        return true;
    };
}

// A setting word whose effect needs only its value; none for a key of the settings files alone.
CommandWord word(std::string name, std::string does, ValueEffect effect = {})
{
    CommandWord w{std::move(name), WordKind::Setting, nullptr};
    w.does = std::move(does);
    // Without an effect carryOut stays as it was built. sameEverywhere, fileAreaWord and /F fill
    // it in afterwards.
    if (effect)
        w.carryOut = asWordEffect(std::move(effect));
    return w;
}

// A word of one word of value and the rule that refuses the others.
CommandWord taking(CommandWord w, std::string valueName, ValueCheck check, std::string takes)
{
    // The check stays with the word, so one rule serves both doors: readSettingLine runs it on a
    // settings-file value before the value takes effect.
    w = TakingToken(std::move(w), std::move(check));
    w.valueName = std::move(valueName);
    w.takes = std::move(takes);
    return w;
}

// A value its word cannot take refuses the job: read as another number, or kept where the setting does
// not know it, it would do other than the job says.
CommandWord wholeNumber(CommandWord w, RangedValue range)
{
    // The closure holds only the range's name and looks the limits up at each check, so the
    // refusal and the text in `takes` come from the same entry.
    return taking(
        std::move(w), "N", [range](const std::string& text) { return OutsideRange(text, RangeOf(range)); },
        RangeOf(range).what);
}

// A number the settings file writes in hexadecimal after "H": both forms are read at every door.
CommandWord wholeOrHexNumber(CommandWord w, RangedValue range)
{
    return taking(
        std::move(w), "N", [range](const std::string& text) { return OutsideNumberRange(text, RangeOf(range)); },
        RangeOf(range).what);
}

// A value in hexadecimal. Words that give no range of their own, such as /BINANFADR and
// /BANKADDRESS, are held to RangedValue::HexAddress.
CommandWord hexNumber(CommandWord w, RangedValue range = RangedValue::HexAddress)
{
    return taking(
        std::move(w), "HEX", [range](const std::string& text) { return OutsideHexRange(text, RangeOf(range)); },
        RangeOf(range).what);
}

// A word whose value is free text rather than a single token. Left without a check, as for
// /SCANFROM, readSettingLine refuses nothing for it.
CommandWord text(CommandWord w, std::string valueName, ValueCheck check = {}, std::string takes = {})
{
    w = Taking(WordValue::Text, std::move(w), std::move(check));
    w.valueName = std::move(valueName);
    w.takes = std::move(takes);
    return w;
}

// A word whose value is a file name: it keeps the case it was given.
CommandWord fileName(CommandWord w, ValueCheck check = {})
{
    w = text(std::move(w), "FILE", std::move(check));
    w.namesFile = true;
    return w;
}

// A word of the command language alone. SettingsFileKey passes it over, so a settings-file line
// that names it counts as giving no setting, and without a writer ConfigFileText leaves it out.
Setting wordOnly(CommandWord w) { return {std::move(w), kCommandWords}; }

// A key of the settings files alone, which SettingWords leaves out of the command words. Without a
// writer it is read but not written back, as with /LANGUAGE and /PASSWORD.
Setting fileOnly(CommandWord w, KeyEffect fromFile, LineWriter written = {})
{
    return {std::move(w), kSettingsFiles, std::move(fromFile), std::move(written)};
}

// A setting whose two doors may act differently: the word's carryOut serves the command, fromFile
// the settings-file line. /COM, for one, closes the whole link as a command but only an open RS232
// port as a line.
Setting everywhere(CommandWord w, KeyEffect fromFile, LineWriter written = {})
{
    return {std::move(w), kCommandWords | kSettingsFiles, std::move(fromFile), std::move(written)};
}

// A key's effect that needs only the upper-cased value.
KeyEffect fromValue(ValueEffect effect)
{
    return [effect = std::move(effect)](const std::string& value, const std::string&, KeptValues&) { effect(value); };
}

// A word that is also a key of the file, with the same effect at both doors.
Setting sameEverywhere(CommandWord w, ValueEffect effect, LineWriter written = {})
{
    // The effect is copied here and moved in the next line. The other way round the word would be
    // left with a moved-from function.
    w.carryOut = asWordEffect(effect);
    return everywhere(std::move(w), fromValue(std::move(effect)), std::move(written));
}

// A file name of the file keeps the case it was written in.
KeyEffect setsFileName(std::string& target)
{
    // The target is held by reference for as long as the table lives, so only an object that lasts
    // as long, such as a global, may be passed.
    return [&target](const std::string&, const std::string& asRead, KeptValues&) { target = asRead; };
}

LineWriter line(std::string name, std::function<std::string()> value)
{
    // The value is asked for when the file is written, not when the table is built, so the line
    // shows the setting as it stands then. The line has no condition and appears even with an
    // empty value.
    return [name = std::move(name), value = std::move(value)] { return std::optional(name + "=" + value()); };
}

// A line written only while the condition holds: the name alone, or with its value.
LineWriter lineWhen(std::string name, std::function<bool()> condition, std::function<std::string()> value = {})
{
    return [name = std::move(name), condition = std::move(condition), value = std::move(value)] {
        // An empty optional makes ConfigFileText leave the line out altogether, rather than write
        // a bare name.
        if (!condition())
            return std::optional<std::string>();
        // /CRC has no value function and is written as the name alone; /PATH has one and is
        // written as "/PATH=" with the folder behind it.
        return std::optional(value ? name + "=" + value() : name);
    };
}

std::string hexText(std::uint32_t value) { return "H" + DWordToHex(value); }
std::string flagText(bool on) { return on ? "1" : "0"; }

// Reads back what hexText writes, so the "H" in front has to stay acceptable to ReadHexValue.
Address hexValue(const std::string& value) { return ReadHexValue(TrimBlanksAndTabs(value)); }

// Text that is no whole number counts as 0. The words' checks have turned such text away before;
// what still arrives here is the empty value of the command /CAN, which so becomes board 0.
std::int32_t wholeValue(const std::string& value)
{
    return static_cast<std::int32_t>(ReadWholeNumber(value).value_or(0));
}

// The port for the /COM line: MSComm2 holds the one for USB, MSComm1 the one for RS232. While
// there are no serial ports the line says 1.
int portNumber(bool usb)
{
    SerialPorts* ports = ProgramSerialPorts();
    if (!ports)
        return 1;
    return usb ? ports->MSComm2().CommPort() : ports->MSComm1().CommPort();
}

// The rate is the part of the port's settings before the first comma: "19200,N,8,1" gives "19200".
// Settings without a comma are returned whole, and without serial ports the answer is 57600.
std::string rs232RateText()
{
    SerialPorts* ports = ProgramSerialPorts();
    if (!ports)
        return "57600";
    const std::string settings = Trim(ports->MSComm1().Settings());
    return settings.substr(0, settings.find(','));
}

// Both controls get the same number, so the port stays the same when the link changes between
// RS232 and USB. Without serial ports the number is dropped.
void setPorts(std::int16_t port)
{
    if (SerialPorts* ports = ProgramSerialPorts()) {
        ports->MSComm1().setCommPort(port);
        ports->MSComm2().setCommPort(port);
    }
}

// The first file-area word of a run clears every area; each one then enables its own.
void enableFileArea(CommandRunState& run, const FileAreaIndex* area)
{
    // With /DLFILE and then /EEPROMFILE in one run, the first clears the areas and enables faDl,
    // and the second only adds faEeprom. Clearing at each word would leave just the last area
    // enabled.
    if (!run.fileOptionsSet) {
        ClearFileOptions();
        run.fileOptionsSet = true;
    }
    // A null area still counts as a file-area word: the areas are cleared, and none is enabled.
    if (area)
        gFileAreas[*area].Enabled = true;
}

// Built without an effect, since a ValueEffect sees only the value and this word needs the run
// state. The area is captured by value, so the address passed on is that of the closure's own
// copy, valid throughout the call.
CommandWord fileAreaWord(std::string name, std::string what, FileAreaIndex area)
{
    CommandWord w = word(std::move(name), "transfer the " + std::move(what));
    w.carryOut = [area](const std::string&, CommandRunState& run, CommandOperations&) {
        enableFileArea(run, &area);
        return true;
    };
    return w;
}

// Makes a command word that changes the link. CloseInterface runs first, while the old interface
// is still the selected one; after SelectInterface it would meet the new one instead. The
// settings-file lines for the same interfaces only select and close nothing.
CommandWord selectsInterface(std::string name, std::string does, LinkInterface interface)
{
    return word(std::move(name), std::move(does), [interface](const std::string&) {
        CloseInterface(StartLink());
        SelectInterface(interface);
    });
}

// Sets both modes together, so turning one on turns the other off: the callers pass true for at
// most one of them. The menus are told after both have their new values.
void setBootstrapModes(bool bootstrap, bool automatic)
{
    gBootstrapMode = bootstrap;
    gBootstrapAutoMode = automatic;
    StateChanged(ShownState::ProtocolMenus);
}

std::string firstCharacter(const std::string& value)
{
    if (value.empty())
        return {};
    // In UTF-8 the bytes after a character's first have the form 10xxxxxx, which the mask C0
    // reduces to 80. For "é", bytes C3 A9, A9 is counted in and both bytes are kept; cutting after
    // one would leave broken text.
    std::size_t length = 1;
    while (length < value.size() && (static_cast<unsigned char>(value[length]) & 0xC0) == 0x80)
        ++length;
    return value.substr(0, length);
}

// A settings file that is missing, no file, cannot be read or holds a value the command line would
// refuse fails the job before it starts, as a missing command file does.
std::optional<std::string> settingsFileRefusal(const std::string& value)
{
    const std::string name = Trim(value);
    if (name.empty())
        return "no settings file named";
    // A trial reading that applies nothing. The settings take effect when /FCFG itself runs and
    // reads the file a second time, so a refused job has changed none of them.
    const std::vector<std::string> faults = ConfigFileFaults(name);
    if (faults.empty())
        return std::nullopt;
    // Joined with "; " because the refusal is one sentence of a message, where
    // ReadAndTellConfigFile puts each fault on a line of its own.
    return JoinedFaults(faults, "; ");
}

// Nothing behind /CAN is the first board.
std::optional<std::string> canBoardRefusal(const std::string& value)
{
    if (Trim(value).empty())
        return std::nullopt;
    return OutsideRange(value, RangeOf(RangedValue::CanBoard));
}

// Serves both as the reason of a refusal and as the word's description of what it takes, so the
// two agree.
constexpr char kAnswers[] = "an answer is YES, NO, OK, CANCEL, RETRY or IGNORE, or none to ask";

// Nothing behind /AUTOANSWER switches the preset answer off.
std::optional<std::string> autoAnswerRefusal(const std::string& value)
{
    // mbNone is how AutoAnswerFromWord reports a word it does not know. An empty value is a valid
    // choice, so it is let through by a test of its own.
    if (Trim(value).empty() || AutoAnswerFromWord(Trim(value)) != mbNone)
        return std::nullopt;
    return kAnswers;
}

constexpr char kSeparator[] = "a separator is one character";

// The separator is one character, a blank too; nothing behind the word makes it empty.
std::optional<std::string> separatorRefusal(const std::string& value)
{
    // Characters are counted and not bytes: one character can take several bytes in UTF-8, and
    // firstCharacter later keeps them together.
    if (CharCount(value) <= 1)
        return std::nullopt;
    return kSeparator;
}

constexpr std::size_t kServiceCodeLength = 4;
constexpr char kServiceCode[] = "a service code is four digits";

// A code of another form can never be the month's: a wrong code of four digits only leaves the
// service mode off, as the code is no secret.
std::optional<std::string> serviceCodeRefusal(const std::string& value)
{
    // Trimmed just as the effect of /STATISTIC trims before it compares; if only one of them did,
    // a code could pass here and then never match.
    const std::string code = Trim(value);
    // The lambda takes unsigned char because std::isdigit is undefined for negative values, which
    // a plain char can hold for bytes above 7F.
    if (code.size() == kServiceCodeLength &&
        std::ranges::all_of(code, [](unsigned char c) { return std::isdigit(c) != 0; }))
        return std::nullopt;
    return kServiceCode;
}

// An identity record holds this many characters; the rest would be cut off unseen.
constexpr std::size_t kIdentityLength = 16;

// Built from kIdentityLength, so the sentence follows when the limit changes.
std::string identityRule() { return "an identity is at most " + std::to_string(kIdentityLength) + " characters"; }

std::optional<std::string> identityRefusal(const std::string& value)
{
    // Exactly 16 characters pass and 17 are refused. The later change of "_" to a blank swaps one
    // character for one, so the length tested here is the length stored.
    if (CharCount(value) <= kIdentityLength)
        return std::nullopt;
    return identityRule();
}

constexpr char kLanguages[] = "a language is GERMAN, ENGLISH or OTHER, or none";

// Nothing else uses the language: a name it does not know would be dropped unseen.
std::optional<std::string> languageRefusal(const std::string& value)
{
    // Compared in capitals only: readSettingLine puts the value in upper case before the check, so
    // "German" in the file arrives as "GERMAN".
    if (value.empty() || value == "GERMAN" || value == "ENGLISH" || value == "OTHER")
        return std::nullopt;
    return kLanguages;
}

// The memory areas, in the writer's order; an empty name is a key the area does not have.
struct AreaNames {
    const char* base;
    // Where the base key is known, as a mask of kCommandWords and kSettingsFiles; sizeDoors says
    // the same for the size key.
    unsigned baseDoors;
    const char* size;
    unsigned sizeDoors;
    const char* what;
    // Points at a global. The settings' closures keep references to its Base and Size, so it must
    // outlive the table.
    MemoryRange* area;
};

constexpr unsigned kBoth = kCommandWords | kSettingsFiles;

// A row gives up to two settings, base before size. Names here may begin one another, as
// /BASEMEMORY begins /BASEMEMORYRETAIN: commands go by the longest word and settings files by the
// exact key, so the row order does not decide the match. It does decide the order of the written
// lines.
const AreaNames kAreas[] = {
    {"/BASEBOOT", kBoth, "/BOOTSIZE", kBoth, "bootloader", &gBootArea},
    {"/BASELZS", kBoth, "/LZSSIZE", kBoth, "runtime system", &gLzsArea},
    {"/BASEUSERPROGRAM", kBoth, "/USERPROGRAMSIZE", kSettingsFiles, "application program", &gUserProgramArea},
    {"/BASEFILEFLASH", kBoth, "/FILEFLASHSIZE", kBoth, "file flash", &gFileFlashArea},
    {"/BASEUSERFLASH", kBoth, "/USERFLASHSIZE", kBoth, "user flash", &gUserFlashArea},
    {"/BASEDATAFLASH", kBoth, "/DATAFLASHSIZE", kBoth, "data flash", &gDataFlashArea},
    {"/BASERAM", kBoth, "/RAMSIZE", kBoth, "RAM", &gRamArea},
    {"/BASEDATA", kBoth, "/DATASIZE", kBoth, "application data", &gDataArea},
    {"/BASEMEMORYRETAIN", kBoth, "/MEMORYRETAINSIZE", kBoth, "memory retain data", &gMemoryRetainArea},
    {"/BASEVARRETAIN", kBoth, "/VARRETAINSIZE", kBoth, "variable retain data", &gVarRetainArea},
    {"/BASEMEMORY", kBoth, "/MEMORYSIZE", kBoth, "memory (flags)", &gMemoryArea},
    {"/BASEPLCPARAMETER", kSettingsFiles, "/PLCPARAMETERSIZE", kBoth, "PLC parameter data", &gPlcParameterArea},
    {"", 0, "/EEPROMSIZE", kBoth, "EEPROM / FRAM data", &gEepromArea},
    {"/BASEAPPLC", kBoth, "/APPLCSIZE", kBoth, "APPLC area", &gApplcArea},
};

// A hexadecimal setting, the same at every door it has, written with "H".
Setting hexSetting(std::string name, std::string does, std::uint32_t& target, unsigned doors)
{
    Setting s = sameEverywhere(
        hexNumber(word(name, std::move(does))), [&target](const std::string& value) { target = hexValue(value); },
        line(name, [&target] { return hexText(target); }));
    // sameEverywhere has opened both doors, and the mask given replaces that. A key of the
    // settings files alone still has its carryOut, but SettingWords no longer offers it.
    s.doors = doors;
    return s;
}

void appendAreas(std::vector<Setting>& table)
{
    for (const AreaNames& a : kAreas) {
        // The EEPROM row has no base key. ConfigFileText asks each writer without looking at the
        // doors, so an entry with an empty name would put a line beginning with "=" into the file,
        // even with its doors at 0.
        if (*a.base)
            table.push_back(hexSetting(a.base, std::string("base of the ") + a.what, a.area->Base, a.baseDoors));
        table.push_back(hexSetting(a.size, std::string("size of the ") + a.what, a.area->Size, a.sizeDoors));
    }
}

// A settings-file key that says whether one file area is transferred. The command words for the
// same areas are separate entries, as they also clear the others.
struct AreaFlag {
    const char* key;
    FileAreaIndex area;
    const char* what;
};

constexpr AreaFlag kAreaFlags[] = {
    {"/DLFILEENABLED", faDl, "application program / runtime system"},
    {"/FILEFLASHFILEENABLED", faFileFlash, "file flash"},
    {"/USERFLASHFILEENABLED", faUserFlash, "user flash"},
    {"/DATAFLASHFILEENABLED", faDataFlash, "data flash"},
    {"/MEMORYRETAINFILEENABLED", faMemRetain, "memory retain data"},
    {"/VARRETAINFILEENABLED", faVarRetain, "variable retain data"},
    {"/EEPROMFILEENABLED", faEeprom, "EEPROM / FRAM data"},
    {"/PLCPARAMETERFILEENABLED", faPlcParameter, "PLC parameter data"},
};

// A settings-file key with the value 1 or 0. `set` receives true for 1 and false for whatever else
// the range admits. The line is written when the flag is off too, so reading the file back can
// switch it off.
Setting flagKey(std::string name, std::string does, std::function<void(bool)> set, std::function<bool()> get)
{
    return fileOnly(wholeNumber(word(name, std::move(does)), RangedValue::Flag),
                    fromValue([set = std::move(set)](const std::string& value) { set(wholeValue(value) == 1); }),
                    line(name, [get = std::move(get)] { return flagText(get()); }));
}

// A flag of the settings files that the window also shows. `setting` is held by reference and must
// last as long as the table; `mark` is the state announced for it.
Setting menuFlagKey(std::string name, std::string does, bool& setting, ShownState mark,
                    std::optional<ShownState> after = {})
{
    return flagKey(
        std::move(name), std::move(does),
        [&setting, mark, after](bool on) {
            // Stored before StateChanged, so that a listener reading the flag at once finds the
            // new value.
            setting = on;
            StateChanged(mark);
            // A second state for flags that change more than their own mark: /TOOLTIPS announces
            // its mark and then the tool tips themselves.
            if (after)
                StateChanged(*after);
        },
        [&setting] { return setting; });
}

void appendProtocolSettings(std::vector<Setting>& t)
{
    // First in the table and therefore first in a written file. When that file is read back, the
    // variant is selected before the /MODUL line calls FitCanSettingsToVariant with
    // gProtocolVariant.
    t.push_back(everywhere(wholeNumber(word("/LZSVERSION", "protocol variant of the controller; ends a bootstrap mode",
                                            [](const std::string& value) {
                                                std::int16_t variant = static_cast<std::int16_t>(wholeValue(value));
                                                SelectProtocolVariant(variant);
                                                setBootstrapModes(false, false);
                                            }),
                                       RangedValue::ProtocolVariantNumber),
                           fromValue([](const std::string& value) {
                               // Unlike the command, the line leaves the bootstrap modes as they
                               // are.
                               std::int16_t variant = static_cast<std::int16_t>(wholeValue(value));
                               SelectProtocolVariant(variant);
                           }),
                           line("/LZSVERSION", [] { return std::to_string(gProtocolVariant); })));
    // Without a writer the line disappears at the next rewrite: its key is known, so it is not
    // among the unknown lines that are put back.
    t.push_back(fileOnly(
        text(word("/LANGUAGE", "language of the earlier versions' texts"), "NAME", languageRefusal, kLanguages),
        [](const std::string& value, const std::string&, KeptValues& kept) { kept.language = value; }));
    // The name is held in the kept values and reaches gDialogFileName only after the last line,
    // and only when it is not empty. Of several such lines the last one counts.
    t.push_back(fileOnly(
        fileName(word("/FILENAME", "file the file dialogs start with")),
        [](const std::string&, const std::string& asRead, KeptValues& kept) { kept.fileName = asRead; },
        lineWhen(
            "/FILENAME", [] { return !gDialogFileName.empty(); }, [] { return gDialogFileName; })));
    // The change of folder waits in the kept values until the whole file has been read. The line
    // is written only while gCurrentFile is set, though the folder itself comes from
    // CurrentFolder.
    t.push_back(fileOnly(
        fileName(word("/PATH", "folder the program works in")),
        [](const std::string&, const std::string& asRead, KeptValues& kept) { kept.path = asRead; },
        lineWhen(
            "/PATH", [] { return !gCurrentFile.empty(); }, CurrentFolder)));
    // /CRC and /NOCRC are two keys of one flag with opposite conditions, so a written file holds
    // exactly one of them. Where a file has both, the later line wins.
    t.push_back(sameEverywhere(
        word("/CRC", "images carry their CRC"), [](const std::string&) { SetWithCrc(true); },
        lineWhen("/CRC", [] { return gWithCrc; })));
    t.push_back(sameEverywhere(
        word("/NOCRC", "images without CRC"), [](const std::string&) { SetWithCrc(false); },
        lineWhen("/NOCRC", [] { return !gWithCrc; })));
    // A second name for commands only; a settings file with /WITHCRC has a line without a setting.
    t.push_back(wordOnly(word("/WITHCRC", "the same as /CRC", [](const std::string&) { SetWithCrc(true); })));
}

void appendCanSettings(std::vector<Setting>& t)
{
    t.push_back(everywhere(
        taking(word("/CAN", "link over CAN, on this board (none: board 0, in a settings file the board kept)",
                    [](const std::string& value) {
                        // The open link is closed before the interface and the board change
                        // beneath it.
                        CloseInterface(StartLink());
                        SelectInterface(ifCan);
                        gCanBoard = static_cast<std::int16_t>(wholeValue(value));
                    }),
               "N", canBoardRefusal, RangeOf(RangedValue::CanBoard).what + ", or none"),
        fromValue([](const std::string& value) {
            SelectInterface(ifCan);
            // A bare /CAN in a file leaves the board alone, because the writer puts the interface
            // and the board on separate lines, /CAN and /CANBOARD. Reading the empty value as 0
            // would lose a board set earlier.
            if (!Trim(value).empty()) {
                gCanBoard = static_cast<std::int16_t>(wholeValue(value));
            }
        }),
        lineWhen("/CAN", [] { return gInterface == ifCan; })));
    t.push_back(fileOnly(
        wholeNumber(word("/CANBAUDRATE", "CAN bit rate in kbit/s"), RangedValue::CanBitRate),
        [](const std::string& value, const std::string&, KeptValues& kept) {
            // Only noted here; ApplyKeptValues turns the rate into a code after the last line. A
            // rate without a code then leaves gCanBaudCode unchanged.
            kept.canBaudrate = static_cast<std::int16_t>(wholeValue(value));
        },
        line("/CANBAUDRATE", [] {
            // A code without a rate gives an empty text; 125 is written instead, since an empty
            // value would not read back as a number.
            const std::string rate = CanCodeToBaud(gCanBaudCode);
            return rate.empty() ? std::string("125") : rate;
        })));
    t.push_back(
        fileOnly(wholeNumber(word("/CANBOARD", "CAN board of the CAN settings' list"), RangedValue::CanBoard),
                 fromValue([](const std::string& value) { gCanBoard = static_cast<std::int16_t>(wholeValue(value)); }),
                 line("/CANBOARD", [] { return std::to_string(gCanBoard); })));
    t.push_back(sameEverywhere(
        wholeOrHexNumber(word("/CANINT", "interrupt of an ISA CAN card"), RangedValue::CanInterrupt),
        [](const std::string& value) {
            // Takes "H" with hexadecimal digits as well as a plain decimal number, because the
            // writer below uses the "H" form.
            gCanIsaInterrupt = static_cast<std::int16_t>(ReadWholeOrHexNumber(value).value_or(0));
        },
        line("/CANINT", [] { return hexText(static_cast<std::uint16_t>(gCanIsaInterrupt)); })));
    // An I/O base above 7FFF is an address like any other: its 16 bits are kept, not clamped.
    t.push_back(sameEverywhere(
        hexNumber(word("/CANBASE", "I/O base of an ISA CAN card"), RangedValue::CanBase),
        [](const std::string& value) {
            // HE000 is stored as -8192, the same 16 bits. The writer goes back through uint16_t to
            // get E000; widening the signed value directly would give FFFFE000.
            gCanIsaBase = static_cast<std::int16_t>(static_cast<std::uint16_t>(hexValue(value)));
        },
        line("/CANBASE", [] { return hexText(static_cast<std::uint16_t>(gCanIsaBase)); })));
    t.push_back(sameEverywhere(
        wholeNumber(word("/MODUL", "CAN node number of the controller"), RangedValue::ModuleNumber),
        [](const std::string& value) {
            gDownloadId = static_cast<std::int16_t>(wholeValue(value));
            // Fits the CAN settings to the variant selected at this moment, after the new node
            // number is stored.
            FitCanSettingsToVariant(gProtocolVariant);
        },
        line("/MODUL", [] { return std::to_string(gDownloadId); })));
    t.push_back(sameEverywhere(
        wholeNumber(word("/VCIVERSION", "VCI driver generation"), RangedValue::VciVersion),
        [](const std::string& value) { gVciVersion = static_cast<std::int16_t>(wholeValue(value)); },
        line("/VCIVERSION", [] { return std::to_string(gVciVersion); })));
    // The CAN settings window keeps the texts of its fields, which it corrects itself.
    t.push_back(fileOnly(text(word("/SCANFROM", "first node of the CAN module scan"), "TEXT"),
                         fromValue([](const std::string& value) { gScanFrom = value; }),
                         line("/SCANFROM", [] { return gScanFrom; })));
    t.push_back(fileOnly(text(word("/SCANTO", "last node of the CAN module scan"), "TEXT"),
                         fromValue([](const std::string& value) { gScanTo = value; }),
                         line("/SCANTO", [] { return gScanTo; })));
    // Can only be switched on: no word or key of this table clears it again.
    t.push_back(wordOnly(word("/CANBLOCKSUPPORT", "try SDO block transfers on CAN",
                              [](const std::string&) { gCanBlockSupport = true; })));
}

void appendSerialSettings(std::vector<Setting>& t)
{
    // At most one of the lines /CAN, /RS232 and /USB is written, since each asks gInterface for
    // its own value. When a file holds several, the last one read decides.
    t.push_back(everywhere(selectsInterface("/RS232", "link over the serial port", ifRs232),
                           fromValue([](const std::string&) { SelectInterface(ifRs232); }),
                           lineWhen("/RS232", [] { return gInterface == ifRs232; })));
    t.push_back(
        everywhere(selectsInterface("/USB", "link over the controller's USB port (a virtual serial port)", ifUsb),
                   fromValue([](const std::string&) { SelectInterface(ifUsb); }),
                   lineWhen("/USB", [] { return gInterface == ifUsb; })));
    t.push_back(everywhere(wholeNumber(word("/COM", "serial port of RS232 and USB",
                                            [](const std::string& value) {
                                                // Closed first, so the port number is not changed
                                                // under an open port.
                                                CloseInterface(StartLink());
                                                setPorts(static_cast<std::int16_t>(wholeValue(value)));
                                            }),
                                       RangedValue::ComPort),
                           fromValue([](const std::string& value) {
                               // A settings file does not take down the whole link as the command
                               // does; only an open RS232 port is closed before the number
                               // changes.
                               if (gRs232PortOpen)
                                   CloseRs232Port(ProgramSerialPorts());
                               setPorts(static_cast<std::int16_t>(wholeValue(value)));
                           }),
                           line("/COM", [] { return std::to_string(portNumber(gInterface == ifUsb)); })));
    // The rate is kept until the last line has been read, and ApplyKeptValues then sets it
    // together with no parity, 8 data bits and 1 stop bit.
    t.push_back(fileOnly(
        wholeNumber(word("/RS232BAUDRATE", "serial rate in baud"), RangedValue::SerialRate),
        [](const std::string& value, const std::string&, KeptValues& kept) { kept.rs232Baudrate = wholeValue(value); },
        line("/RS232BAUDRATE", rs232RateText)));
    t.push_back(wordOnly(wholeNumber(word("/BAUDRATE", "CAN bit rate in kbit/s, or serial rate in baud",
                                          [](const std::string& value) {
                                              CloseInterface(StartLink());
                                              const std::int32_t rate = wholeValue(value);
                                              // The number itself decides which rate is meant, not
                                              // the selected interface: what CanBaudToCode knows
                                              // becomes the CAN rate, and its 0 sends everything
                                              // else to the serial port.
                                              if (const std::uint8_t code = CanBaudToCode(rate))
                                                  gCanBaudCode = code;
                                              else
                                                  SetRs232Rate(rate);
                                          }),
                                     RangedValue::Rate)));
}

void appendFileSettings(std::vector<Setting>& t)
{
    t.push_back(sameEverywhere(
        hexNumber(word("/BINANFADR", "start address of a binary file")),
        [](const std::string& value) { gBinStartAddress = hexValue(value); },
        line("/BINANFADR", [] { return hexText(gBinStartAddress); })));
    t.push_back(sameEverywhere(
        hexNumber(word("/BINENDADR", "end address of a binary file")),
        [](const std::string& value) { gBinEndAddress = hexValue(value); },
        line("/BINENDADR", [] { return hexText(gBinEndAddress); })));
    // Switches banking on only; no other entry of the table switches it off.
    t.push_back(wordOnly(
        word("/BANKING", "bank switching for a binary download", [](const std::string&) { gBanking = true; })));
    t.push_back(wordOnly(hexNumber(word("/BANKADDRESS", "bank address of a binary download",
                                        [](const std::string& value) { gBankAddress = hexValue(value); }))));
    t.push_back(wordOnly(hexNumber(word("/FILEFILLSIZE", "size the checksum tools pad the image to",
                                        [](const std::string& value) { gFileFillSize = hexValue(value); }),
                                   RangedValue::FillSize)));
    // The value is cut to 16 bits when stored, so the limits of RangedValue::FileBlockSize have to
    // stay within that.
    t.push_back(wordOnly(wholeNumber(
        word("/FILEBLOCKSIZE", "bytes of a file-write request",
             [](const std::string& value) { gFileBlockSize = static_cast<std::int16_t>(wholeValue(value)); }),
        RangedValue::FileBlockSize)));
    t.push_back(everywhere(
        wholeNumber(word("/H86LINELEN", "data bytes of a written H86 record",
                         [](const std::string& value) { gH86LineLen = static_cast<std::int16_t>(wholeValue(value)); }),
                    RangedValue::H86LineLength),
        fromValue([](const std::string& value) {
            gH86LineLen = static_cast<std::int16_t>(wholeValue(value));
            // The settings-file line announces the new length for its mark; the command word
            // stores it without doing so.
            StateChanged(ShownState::H86LineLengthMark);
        }),
        line("/H86LINELEN", [] { return std::to_string(gH86LineLen); })));
    // These keys set one area each and clear none, and they do not touch fileOptionsSet. A first
    // file-area word that follows /FCFG in a run therefore still clears what the file enabled.
    for (const AreaFlag& f : kAreaFlags)
        t.push_back(flagKey(
            f.key, std::string("the ") + f.what + " is transferred",
            [area = f.area](bool on) { gFileAreas[area].Enabled = on; },
            [area = f.area] { return gFileAreas[area].Enabled; }));
    t.push_back(wordOnly(fileAreaWord("/DLFILE", "application program / runtime system", faDl)));
    t.push_back(wordOnly(fileAreaWord("/FILEFLASHFILE", "file flash", faFileFlash)));
    t.push_back(wordOnly(fileAreaWord("/USERFLASHFILE", "user flash", faUserFlash)));
    t.push_back(wordOnly(fileAreaWord("/DATAFLASHFILE", "data flash", faDataFlash)));
    // The area given here does not matter, because carryOut is replaced just below; fileAreaWord
    // supplies only the name and the description.
    CommandWord userRetain = fileAreaWord("/USERRETAINFILE", "retain data of the protocol variant (none in 3)", faDl);
    userRetain.carryOut = [](const std::string&, CommandRunState& run, CommandOperations&) {
        // Chosen when the command runs, so a /LZSVERSION earlier in the job counts: pvVorplex uses
        // the memory retain area, the others the variable retain area.
        const FileAreaIndex area = gProtocolVariant == pvVorplex ? faMemRetain : faVarRetain;
        // For pvTricore no area is enabled, but the null still lets the first file-area word of
        // the run clear them.
        enableFileArea(run, gProtocolVariant == pvTricore ? nullptr : &area);
        return true;
    };
    t.push_back(wordOnly(std::move(userRetain)));
    t.push_back(wordOnly(fileAreaWord("/MEMRETAINFILE", "memory retain data", faMemRetain)));
    t.push_back(wordOnly(fileAreaWord("/VARRETAINFILE", "variable retain data", faVarRetain)));
    t.push_back(wordOnly(fileAreaWord("/EEPROMFILE", "EEPROM / FRAM data", faEeprom)));
    t.push_back(wordOnly(fileAreaWord("/PLCPARAMETERFILE", "PLC parameter data", faPlcParameter)));
    // Its first character may be a blank.
    t.push_back(wordOnly(text(word("/CSVCHAR", "separator of CSV data files",
                                   [](const std::string& value) { gCsvSeparator = firstCharacter(value); }),
                              "C", separatorRefusal, std::string(kSeparator) + ", or none")));
    t.push_back(wordOnly(text(word("/LZSIDENTITY", "identity of the runtime system (\"_\" stands for a blank)",
                                   [](const std::string& value) {
                                       gLzsIdentity = value;
                                       // "PLC_V1" becomes "PLC V1". Each underscore is replaced,
                                       // so an identity that itself contains one cannot be given.
                                       std::ranges::replace(gLzsIdentity, '_', ' ');
                                   }),
                              "TEXT", identityRefusal, identityRule())));
}

void appendPasswordKeys(std::vector<Setting>& t)
{
    // Without a writer the plain line is gone after a rewrite. As reading it sets gStorePassword,
    // the password comes back in the /PROTECTEDPASSWORD line instead.
    t.push_back(fileOnly(text(word("/PASSWORD", "the controller password, as it stands (read only)"), "TEXT"),
                         [](const std::string&, const std::string& asRead, KeptValues&) {
                             // Taken from asRead, since `value` is in upper case and would change
                             // the password.
                             gPassword = asRead;
                             gStorePassword = true;
                             // A password that can be used replaces a sealed one kept from before,
                             // which must not be written back later.
                             gPasswordSealedElsewhere.reset();
                         }));
    // A value this key cannot open (another account's or computer's, damaged, or empty) is not
    // used, and the next write gives it back as it stands rather than dropping it.
    t.push_back(fileOnly(
        text(word("/PROTECTEDPASSWORD", "the controller password, sealed for this user"), "TEXT"),
        [](const std::string&, const std::string& asRead, KeptValues& kept) {
            const UnsealedPassword unsealed = UnprotectPassword(asRead);
            if (unsealed.password) {
                gPassword = *unsealed.password;
                gStorePassword = true;
                gPasswordSealedElsewhere.reset();
            } else {
                // The password in use and gStorePassword stay as they were; only the sealed text
                // is set aside for the writer.
                gPasswordSealedElsewhere = asRead;
                // readConfigLines turns this into a note and not a fault, so the file still counts
                // as read and may be rewritten.
                kept.passwordNotUsed = unsealed.whyNot;
            }
        },
        [] {
            // A usable password goes before a sealed text kept aside. If sealing fails no line
            // results, which is why WriteConfigFile asks PasswordKeyFault before it builds the
            // text. Each sealing draws a new nonce, so the line differs from one write to the next
            // even with the same password.
            if (gStorePassword) {
                if (const std::optional<std::string> sealed = ProtectPassword(gPassword))
                    return std::optional("/PROTECTEDPASSWORD=" + *sealed);
            } else if (gPasswordSealedElsewhere) {
                return std::optional("/PROTECTEDPASSWORD=" + *gPasswordSealedElsewhere);
            }
            return std::optional<std::string>();
        }));
}

void appendLoaderSettings(std::vector<Setting>& t)
{
    t.push_back(fileOnly(
        wholeNumber(word("/MAPSELECTED", "area the memory window opens at"), RangedValue::MapPosition),
        fromValue([](const std::string& value) { gMapSelected = static_cast<std::int16_t>(wholeValue(value)); }),
        line("/MAPSELECTED", [] { return std::to_string(gMapSelected); })));
    std::string* const loaders[] = {&gBootstrapFile1, &gBootstrapFile2, &gBootstrapFile3};
    for (int step = 1; step <= 3; ++step) {
        // Refers to the global itself and not to the array's slot, so the closures stay valid
        // after the array is gone.
        std::string& target = *loaders[step - 1];
        const std::string key = "/BOOTSTRAPFILENAME" + std::to_string(step);
        const std::string does = "loader file of bootstrap step " + std::to_string(step);
        // Written even when no loader is set, as "/BOOTSTRAPFILENAME1=" with nothing behind it;
        // reading that back empties the name again.
        t.push_back(fileOnly(fileName(word(key, does)), setsFileName(target), line(key, [&target] { return target; })));
        t.push_back(wordOnly(fileName(
            word("/BF" + std::to_string(step), does, [&target](const std::string& value) { target = value; }))));
    }
    // /PROTBOOTSTRAP is the beginning of this word, and the rule of the longest match keeps the
    // two apart.
    t.push_back(wordOnly(word("/PROTBOOTSTRAPAUTO", "bootstrap (auto) mode",
                              [](const std::string&) { setBootstrapModes(false, true); })));
    t.push_back(wordOnly(word("/PROTBOOTSTRAP", "bootstrap mode, DTR on", [](const std::string&) {
        // Without serial ports only the DTR step is left out; the bootstrap mode is still set.
        if (SerialPorts* ports = ProgramSerialPorts())
            ports->MSComm1().setDTREnable(true);
        setBootstrapModes(true, false);
    })));
}

void appendSwitches(std::vector<Setting>& t)
{
    // The line is written only while the switch is on, and its absence says nothing: reading a
    // file without it leaves a switch that is on as it is.
    t.push_back(sameEverywhere(
        word("/SUPPORTEXTENDEDCONTROLLER", "show the two-board controller's entries"),
        [](const std::string&) {
            gSupportExtendedController = true;
            StateChanged(ShownState::ProtocolMenus);
        },
        lineWhen("/SUPPORTEXTENDEDCONTROLLER", [] { return gSupportExtendedController; })));
    t.push_back(sameEverywhere(
        word("/DISABLEMAPREADING", "do not read the memory map from the controller"),
        [](const std::string&) { gDisableMapReading = true; },
        lineWhen("/DISABLEMAPREADING", [] { return gDisableMapReading; })));
    // Neither /WRITECFG nor /NOWRITECFG has a writer, so a rewritten file contains neither. In a
    // file that holds both, the later one counts.
    t.push_back(sameEverywhere(word("/WRITECFG", "write DOWNLOAD.CFG when the window closes"),
                               [](const std::string&) { gWriteConfig = true; }));
    t.push_back(sameEverywhere(word("/NOWRITECFG", "leave DOWNLOAD.CFG as it is"),
                               [](const std::string&) { gWriteConfig = false; }));
    // The command /FRTSLST sets the same variable under another name. Both take the name in the
    // case it was given, the file through asRead and the command through the word's file-name
    // mark.
    t.push_back(fileOnly(fileName(word("/RTSLSTFILENAME", "map or list file of the runtime system")),
                         setsFileName(gRtsListFile),
                         lineWhen(
                             "/RTSLSTFILENAME", [] { return !gRtsListFile.empty(); }, [] { return gRtsListFile; })));
    t.push_back(fileOnly(
        fileName(word("/CODESYSLSTFILENAME", "list file of the application")), setsFileName(gCodesysListFile),
        lineWhen(
            "/CODESYSLSTFILENAME", [] { return !gCodesysListFile.empty(); }, [] { return gCodesysListFile; })));
    t.push_back(wordOnly(fileName(word("/FRTSLST", "map or list file of the runtime system",
                                       [](const std::string& value) { gRtsListFile = value; }))));
    t.push_back(wordOnly(fileName(word("/FCODESYSLST", "list file of the application",
                                       [](const std::string& value) { gCodesysListFile = value; }))));
    t.push_back(menuFlagKey("/ASKBEFOREDOWNLOAD", "ask before a download", gAskBeforeDownload,
                            ShownState::AskBeforeDownloadMark));
    t.push_back(menuFlagKey("/TOOLTIPS", "tool tips", gShowToolTips, ShownState::ToolTipsMark, ShownState::ToolTips));
    t.push_back(menuFlagKey("/WELCOMEGOODBYE", "welcome and good-bye screens", gWelcomeGoodBye,
                            ShownState::WelcomeGoodByeMark));
}

void appendRunWords(std::vector<Setting>& t)
{
    // The empty lambda matters: with no effect at all word() would leave carryOut unset, while
    // this way the word is accepted, does nothing and succeeds.
    t.push_back(wordOnly(word("/NOVISIBLE", "no window (command line only)", [](const std::string&) {})));
    t.push_back(wordOnly(word("/SHOWCMD", "show the command-processing window", [](const std::string&) {})));
    t.push_back(wordOnly(word("/DEBUG", "debug mode: the debug menus and switches", [](const std::string&) {
        // All switches are on before the menus are told once. None of these words turns debug mode
        // off again.
        gDebugMode = gShowCommandProcessing = gComDumpEnabled = gSerTerminalEnabled = true;
        gShowMemorySettings = gShowH86LineLen = true;
        StateChanged(ShownState::ProtocolMenus);
    })));
    t.push_back(wordOnly(taking(word("/STATISTIC", "service mode, with this month's service code",
                                     [](const std::string& value) {
                                         // Compared when the command runs, with the code for that
                                         // day's month. A wrong code leaves the switches as they
                                         // were rather than clearing them, and the word still
                                         // succeeds.
                                         if (Trim(value) == GetServiceCode())
                                             gServiceMode = gShowGotoCommands = gTraceEnabled = gBreakpointsEnabled =
                                                 gCodeCoverageEnabled = gShowPlcParameterOption = true;
                                         StateChanged(ShownState::ProtocolMenus);
                                     }),
                                "CODE", serviceCodeRefusal, kServiceCode)));
    t.push_back(wordOnly(taking(word("/AUTOANSWER", "answer every question with this",
                                     [](const std::string& value) { gAutoAnswer = AutoAnswerFromWord(Trim(value)); }),
                                "ANSWER", autoAnswerRefusal, kAnswers)));
    // Takes any text as its value, so a job that still passes one is not refused.
    t.push_back(wordOnly(text(word("/WNDHANDLE", "no effect", [](const std::string&) {}), "TEXT")));
    t.push_back(wordOnly(text(word("/PROCMSGID", "no effect", [](const std::string&) {}), "TEXT")));
    t.push_back(wordOnly(word("/LANGUAGEGERMAN", "no effect", [](const std::string&) {})));
    t.push_back(wordOnly(word("/LANGUAGEENGLISH", "no effect", [](const std::string&) {})));
    t.push_back(wordOnly(word("/MOTOROLABYTEORDER", "Motorola byte order for the Target-Id exchange",
                              [](const std::string&) { gMotorolaByteOrder = true; })));
    // The result is ignored, as a setting word cannot fail. Faults have already refused the job
    // through settingsFileRefusal; if the file changed since, they show up as a warning. Both
    // places trim the name, so they look at the same file.
    t.push_back(wordOnly(fileName(word("/FCFG", "read the settings of FILE, as DOWNLOAD.CFG is read",
                                       [](const std::string& value) { ReadAndTellConfigFile(Trim(value)); }),
                                  settingsFileRefusal)));
    // /F also begins /FCFG, /FRTSLST, /FILEFLASHFILE and others. Only the rule of the longest
    // match keeps the rest of such a word from being taken as a file name.
    CommandWord current = fileName(word("/F", "the file of the file words (/DOWNLOAD, /UPLOAD, /VERIFY, ...)"));
    // Set directly and not through word(), because the caption is changed through the operations,
    // which a ValueEffect does not get.
    current.carryOut = [](const std::string& value, CommandRunState&, CommandOperations& operations) {
        gCurrentFile = value;
        operations.setMainCaption("DOWNLOAD  " + value);
        return true;
    };
    t.push_back(wordOnly(std::move(current)));
    CommandWord remark = word("/REM", "a remark: the rest of the line does nothing", [](const std::string&) {});
    remark = Taking(WordValue::Comment, std::move(remark));
    remark.valueName = "TEXT";
    t.push_back(wordOnly(std::move(remark)));
}

// The order of these calls is the order of the lines in a written file, and so the order in which
// they take effect when it is read back. Moving a group changes both.
std::vector<Setting> makeSettingTable()
{
    std::vector<Setting> t;
    appendProtocolSettings(t);
    appendCanSettings(t);
    appendSerialSettings(t);
    appendAreas(t);
    appendFileSettings(t);
    appendPasswordKeys(t);
    appendLoaderSettings(t);
    appendSwitches(t);
    appendRunWords(t);
    return t;
}

} // namespace

const std::vector<Setting>& SettingTable()
{
    // Built once, at the first call, and constant from then on. SettingsFileKey hands out pointers
    // into it, which stay good because nothing is added later.
    static const std::vector<Setting> table = makeSettingTable();
    return table;
}

// Copies of the words that have the command door, in the table's order; keys of the settings files
// alone are left out. Made once, at the first call.
const std::vector<CommandWord>& SettingWords()
{
    static const std::vector<CommandWord> words = [] {
        std::vector<CommandWord> w;
        for (const Setting& s : SettingTable())
            if (s.doors & kCommandWords)
                w.push_back(s.word);
        return w;
    }();
    return words;
}

// Finds a key by exact comparison, so the name has to come in upper case, as keyOfLine supplies
// it. Null for a name that is unknown or belongs to a command word only.
const Setting* SettingsFileKey(const std::string& name)
{
    const auto& table = SettingTable();
    const auto found = std::ranges::find_if(
        table, [&name](const Setting& s) { return (s.doors & kSettingsFiles) && s.word.word == name; });
    return found == table.end() ? nullptr : &*found;
}

// Applies what the lines held back, once the last one has been read. A value that no line gave is
// an empty optional and changes nothing; the three texts are also passed over when empty.
void ApplyKeptValues(const KeptValues& kept)
{
    // A rate CanBaudToCode does not know gives 0, and the present code stays.
    if (kept.canBaudrate)
        if (const std::uint8_t code = CanBaudToCode(*kept.canBaudrate))
            gCanBaudCode = code;
    // Without serial ports the rate is dropped. With them the whole setting is replaced: 19200
    // becomes "19200,N,8,1", whatever parity or stop bits stood there before.
    if (kept.rs232Baudrate)
        if (SerialPorts* ports = ProgramSerialPorts())
            ports->MSComm1().setSettings(std::to_string(*kept.rs232Baudrate) + ",N,8,1");
    if (kept.language && !kept.language->empty())
        gLanguage = *kept.language;
    if (kept.fileName && !kept.fileName->empty())
        gDialogFileName = *kept.fileName;
    if (kept.path && !kept.path->empty())
        TryChangeDir(*kept.path);
}

} // namespace plclink
