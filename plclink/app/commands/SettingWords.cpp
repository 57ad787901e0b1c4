#include "platform/comm/CommControl.h"
#include "plclink/app/commands/CommandValues.h"
#include "plclink/app/commands/CommandWordTable.h"
#include "plclink/app/commands/ConfigFile.h"
#include "plclink/app/commands/Settings.h"
#include "plclink/app/state/AppState.h"
#include "plclink/diag/controller/ServiceCode.h"
#include "plclink/image/ImageState.h"
#include "plclink/image/files/CrcSetting.h"
#include "plclink/image/transfer/DownloadFileLoading.h"
#include "plclink/lifecycle/MainState.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/base/FilePaths.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/TextHelpers.h"
#include "plclink/link/can/CanLink.h"
#include "plclink/link/feedback/Feedback.h"
#include "plclink/link/feedback/MessageBoxes.h"
#include "plclink/link/protocol/Interface.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/protocol/ProtocolSwitch.h"
#include "plclink/link/serial/SerialPorts.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <utility>

namespace plclink {

namespace {

// A setting word whose effect needs only its value.
CommandWord setting(std::string word, std::function<void(const std::string&)> effect)
{
    return {std::move(word), WordKind::Setting,
            [effect = std::move(effect)](const std::string& value, CommandRunState&, CommandOperations&) {
                effect(value);
                return true;
            }};
}

CommandWord noEffect(std::string word)
{
    return setting(std::move(word), [](const std::string&) {});
}

CommandWord setsFlag(std::string word, bool& flag, bool on)
{
    return setting(std::move(word), [&flag, on](const std::string&) { flag = on; });
}

CommandWord setsText(std::string word, std::string& target)
{
    return Taking(WordValue::Text, setting(std::move(word), [&target](const std::string& value) { target = value; }));
}

// A word whose value is a file name: it keeps the case it was given.
CommandWord namingFile(CommandWord word)
{
    word.namesFile = true;
    word.value = WordValue::Text;
    return word;
}

CommandWord setsFileName(std::string word, std::string& target)
{
    return namingFile(setsText(std::move(word), target));
}

// A value its word cannot take refuses the job: read as another number, or kept where the setting does
// not know it, it would do other than the job says.
ValueCheck inRange(RangedValue value)
{
    return [value](const std::string& text) { return OutsideRange(text, RangeOf(value)); };
}

ValueCheck inHexRange(RangedValue value)
{
    return [value](const std::string& text) { return OutsideHexRange(text, RangeOf(value)); };
}

CommandWord setsHex(std::string word, std::uint32_t& target, RangedValue range = RangedValue::HexAddress)
{
    return TakingToken(
        setting(std::move(word),
                [&target](const std::string& value) { target = ReadHexValue(TrimBlanksAndTabs(value)); }),
        inHexRange(range));
}

// The first file-area word of a run clears every area; each one then enables its own.
void enableFileArea(CommandRunState& run, const FileAreaIndex* area)
{
    if (!run.fileOptionsSet) {
        ClearFileOptions();
        run.fileOptionsSet = true;
    }
    if (area)
        gFileAreas[*area].Enabled = true;
}

CommandWord fileAreaWord(std::string word, FileAreaIndex area)
{
    return {std::move(word), WordKind::Setting, [area](const std::string&, CommandRunState& run, CommandOperations&) {
                enableFileArea(run, &area);
                return true;
            }};
}

CommandWord selectsInterface(std::string word, LinkInterface interface)
{
    return setting(std::move(word), [interface](const std::string&) {
        CloseInterface(StartLink());
        SelectInterface(interface);
    });
}

void setBootstrapModes(bool bootstrap, bool automatic)
{
    gBootstrapMode = bootstrap;
    gBootstrapAutoMode = automatic;
    StateChanged(ShownState::ProtocolMenus);
}

std::string firstCharacter(const std::string& text)
{
    if (text.empty())
        return {};
    std::size_t length = 1;
    while (length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        ++length;
    return text.substr(0, length);
}

// A settings file that is missing, no file, cannot be read or holds a value the command line would
// refuse fails the job before it starts, as a missing command file does.
std::optional<std::string> settingsFileRefusal(const std::string& value)
{
    const std::string name = Trim(value);
    if (name.empty())
        return "no settings file named";
    const std::vector<std::string> faults = ConfigFileFaults(name);
    if (faults.empty())
        return std::nullopt;
    return JoinedFaults(faults, "; ");
}

// Nothing behind /CAN is the first board.
std::optional<std::string> canBoardRefusal(const std::string& value)
{
    if (Trim(value).empty())
        return std::nullopt;
    return OutsideRange(value, RangeOf(RangedValue::CanBoard));
}

// Nothing behind /AUTOANSWER switches the preset answer off.
std::optional<std::string> autoAnswerRefusal(const std::string& value)
{
    if (Trim(value).empty() || AutoAnswerFromWord(Trim(value)) != mbNone)
        return std::nullopt;
    return "an answer is YES, NO, OK, CANCEL, RETRY or IGNORE, or none to ask";
}

// The separator is one character, a blank too; nothing behind the word makes it empty.
std::optional<std::string> separatorRefusal(const std::string& value)
{
    if (CharCount(value) <= 1)
        return std::nullopt;
    return "a separator is one character";
}

constexpr std::size_t kServiceCodeLength = 4;

// A code of another form can never be the month's: a wrong code of four digits only leaves the
// service mode off, as the code is no secret.
std::optional<std::string> serviceCodeRefusal(const std::string& value)
{
    const std::string code = Trim(value);
    if (code.size() == kServiceCodeLength &&
        std::ranges::all_of(code, [](unsigned char c) { return std::isdigit(c) != 0; }))
        return std::nullopt;
    return "a service code is four digits";
}

// An identity record holds this many characters; the rest would be cut off unseen.
constexpr std::size_t kIdentityLength = 16;

std::optional<std::string> identityRefusal(const std::string& value)
{
    if (CharCount(value) <= kIdentityLength)
        return std::nullopt;
    return "an identity is at most " + std::to_string(kIdentityLength) + " characters";
}

void appendMemoryWords(std::vector<CommandWord>& words)
{
    words.push_back(setsHex("/BASEUSERPROGRAM", gUserProgramArea.Base));
    words.push_back(setsHex("/BASEFILEFLASH", gFileFlashArea.Base));
    words.push_back(setsHex("/FILEFLASHSIZE", gFileFlashArea.Size));
    words.push_back(setsHex("/BASEUSERFLASH", gUserFlashArea.Base));
    words.push_back(setsHex("/USERFLASHSIZE", gUserFlashArea.Size));
    words.push_back(setsHex("/BASEDATAFLASH", gDataFlashArea.Base));
    words.push_back(setsHex("/DATAFLASHSIZE", gDataFlashArea.Size));
    words.push_back(setsHex("/BASERAM", gRamArea.Base));
    words.push_back(setsHex("/RAMSIZE", gRamArea.Size));
    words.push_back(setsHex("/BASEDATA", gDataArea.Base));
    words.push_back(setsHex("/DATASIZE", gDataArea.Size));
    words.push_back(setsHex("/BASEMEMORYRETAIN", gMemoryRetainArea.Base));
    words.push_back(setsHex("/MEMORYRETAINSIZE", gMemoryRetainArea.Size));
    words.push_back(setsHex("/BASEVARRETAIN", gVarRetainArea.Base));
    words.push_back(setsHex("/VARRETAINSIZE", gVarRetainArea.Size));
    words.push_back(setsHex("/BASEMEMORY", gMemoryArea.Base));
    words.push_back(setsHex("/MEMORYSIZE", gMemoryArea.Size));
    words.push_back(setsHex("/EEPROMSIZE", gEepromArea.Size));
    words.push_back(setsHex("/BASEAPPLC", gApplcArea.Base));
    words.push_back(setsHex("/APPLCSIZE", gApplcArea.Size));
    words.push_back(setsHex("/PLCPARAMETERSIZE", gPlcParameterArea.Size));
}

std::vector<CommandWord> makeSettingWords()
{
    std::vector<CommandWord> w;
    w.push_back(noEffect("/NOVISIBLE"));
    w.push_back(noEffect("/SHOWCMD"));
    w.push_back(TakingToken(setting("/LZSVERSION",
                                    [](const std::string& value) {
                                        std::int16_t variant = ReadNumber16(value);
                                        SelectProtocolVariant(variant);
                                        setBootstrapModes(false, false);
                                    }),
                            inRange(RangedValue::ProtocolVariantNumber)));
    w.push_back(setting("/DEBUG", [](const std::string&) {
        gDebugMode = gShowCommandProcessing = gComDumpEnabled = gSerTerminalEnabled = true;
        gShowMemorySettings = gShowH86LineLen = true;
        StateChanged(ShownState::ProtocolMenus);
    }));
    w.push_back(setting("/SUPPORTEXTENDEDCONTROLLER", [](const std::string&) {
        gSupportExtendedController = true;
        StateChanged(ShownState::ProtocolMenus);
    }));
    w.push_back(TakingToken(setting("/STATISTIC",
                                    [](const std::string& value) {
                                        if (Trim(value) == GetServiceCode())
                                            gServiceMode = gShowGotoCommands = gTraceEnabled = gBreakpointsEnabled =
                                                gCodeCoverageEnabled = gShowPlcParameterOption = true;
                                        StateChanged(ShownState::ProtocolMenus);
                                    }),
                            serviceCodeRefusal));
    w.push_back(setsFileName("/BF1", gBootstrapFile1));
    w.push_back(setsFileName("/BF2", gBootstrapFile2));
    w.push_back(setsFileName("/BF3", gBootstrapFile3));
    w.push_back(setting("/PROTBOOTSTRAPAUTO", [](const std::string&) { setBootstrapModes(false, true); }));
    w.push_back(setting("/PROTBOOTSTRAP", [](const std::string&) {
        if (SerialPorts* ports = ProgramSerialPorts())
            ports->MSComm1().setDTREnable(true);
        setBootstrapModes(true, false);
    }));
    w.push_back(TakingToken(setting("/H86LINELEN",
                                    [](const std::string& value) {
                                        const std::int16_t length = ReadNumber16(value);
                                        if (RangeOf(RangedValue::H86LineLength).holds(length))
                                            gH86LineLen = length;
                                    }),
                            inRange(RangedValue::H86LineLength)));
    w.push_back(fileAreaWord("/DLFILE", faDl));
    w.push_back(fileAreaWord("/FILEFLASHFILE", faFileFlash));
    w.push_back(fileAreaWord("/USERFLASHFILE", faUserFlash));
    w.push_back(fileAreaWord("/DATAFLASHFILE", faDataFlash));
    w.push_back(
        {"/USERRETAINFILE", WordKind::Setting, [](const std::string&, CommandRunState& run, CommandOperations&) {
             const FileAreaIndex area = gProtocolVariant == pvVorplex ? faMemRetain : faVarRetain;
             enableFileArea(run, gProtocolVariant == pvTricore ? nullptr : &area);
             return true;
         }});
    w.push_back(fileAreaWord("/MEMRETAINFILE", faMemRetain));
    w.push_back(fileAreaWord("/VARRETAINFILE", faVarRetain));
    w.push_back(fileAreaWord("/EEPROMFILE", faEeprom));
    w.push_back(fileAreaWord("/PLCPARAMETERFILE", faPlcParameter));
    // Its first character may be a blank.
    w.push_back(Taking(WordValue::Text,
                       setting("/CSVCHAR", [](const std::string& value) { gCsvSeparator = firstCharacter(value); }),
                       separatorRefusal));
    w.push_back(setting("/NOCRC", [](const std::string&) { SetWithCrc(false); }));
    w.push_back(setting("/CRC", [](const std::string&) { SetWithCrc(true); }));
    w.push_back(setting("/WITHCRC", [](const std::string&) { SetWithCrc(true); }));
    w.push_back(TakingToken(setting("/CAN",
                                    [](const std::string& value) {
                                        CloseInterface(StartLink());
                                        SelectInterface(ifCan);
                                        gCanBoard = ReadNumber16(value);
                                        gCanDriver = GetCanDriverKind();
                                    }),
                            canBoardRefusal));
    w.push_back(selectsInterface("/RS232", ifRs232));
    w.push_back(selectsInterface("/USB", ifUsb));
    w.push_back(TakingToken(setting("/COM",
                                    [](const std::string& value) {
                                        CloseInterface(StartLink());
                                        const std::int16_t port = ReadNumber16(value);
                                        if (SerialPorts* ports = ProgramSerialPorts()) {
                                            ports->MSComm1().setCommPort(port);
                                            ports->MSComm2().setCommPort(port);
                                        }
                                    }),
                            inRange(RangedValue::ComPort)));
    w.push_back(TakingToken(setting("/BAUDRATE",
                                    [](const std::string& value) {
                                        CloseInterface(StartLink());
                                        const std::int32_t rate = ReadNumber32(value);
                                        if (const std::uint8_t code = CanBaudToCode(rate))
                                            gCanBaudCode = code;
                                        else
                                            SetRs232Rate(rate);
                                    }),
                            inRange(RangedValue::Rate)));
    w.push_back(
        TakingToken(setting("/CANINT", [](const std::string& value) { gCanIsaInterrupt = ReadNumber16(value); }),
                    inRange(RangedValue::CanInterrupt)));
    w.push_back(TakingToken(setting("/CANBASE",
                                    [](const std::string& value) {
                                        // An I/O base above 7FFF is an address like any other: its 16
                                        // bits are kept, not clamped.
                                        gCanIsaBase = static_cast<std::int16_t>(
                                            static_cast<std::uint16_t>(ReadSignedHexValue(TrimBlanksAndTabs(value))));
                                    }),
                            inHexRange(RangedValue::CanBase)));
    w.push_back(TakingToken(setting("/MODUL",
                                    [](const std::string& value) {
                                        gDownloadId = ReadNumber16(value);
                                        ComputeCanIds(gProtocolVariant, gDownloadId, gCanIdToPlc, gCanIdFromPlc);
                                    }),
                            inRange(RangedValue::ModuleNumber)));
    w.push_back(TakingToken(setting("/VCIVERSION", [](const std::string& value) { gVciVersion = ReadNumber16(value); }),
                            inRange(RangedValue::VciVersion)));
    w.push_back(setsFlag("/CANBLOCKSUPPORT", gCanBlockSupport, true));
    w.push_back(setsFlag("/WRITECFG", gWriteConfig, true));
    w.push_back(setsFlag("/NOWRITECFG", gWriteConfig, false));
    w.push_back(setsFlag("/DISABLEMAPREADING", gDisableMapReading, true));
    w.push_back(TakingToken(
        setting("/AUTOANSWER", [](const std::string& value) { gAutoAnswer = AutoAnswerFromWord(Trim(value)); }),
        autoAnswerRefusal));
    w.push_back(Taking(WordValue::Text, noEffect("/WNDHANDLE")));
    w.push_back(Taking(WordValue::Text, noEffect("/PROCMSGID")));
    appendMemoryWords(w);
    w.push_back(setsFlag("/BANKING", gBanking, true));
    w.push_back(setsHex("/BINANFADR", gBinStartAddress));
    w.push_back(setsHex("/BINENDADR", gBinEndAddress));
    w.push_back(setsHex("/BANKADDRESS", gBankAddress));
    w.push_back(setsHex("/BASEBOOT", gBootArea.Base));
    w.push_back(setsHex("/BOOTSIZE", gBootArea.Size));
    w.push_back(setsHex("/BASELZS", gLzsArea.Base));
    w.push_back(setsHex("/LZSSIZE", gLzsArea.Size));
    w.push_back(setsHex("/FILEFILLSIZE", gFileFillSize, RangedValue::FillSize));
    w.push_back(
        TakingToken(setting("/FILEBLOCKSIZE", [](const std::string& value) { gFileBlockSize = ReadNumber16(value); }),
                    inRange(RangedValue::FileBlockSize)));
    w.push_back(Taking(WordValue::Text,
                       setting("/LZSIDENTITY",
                               [](const std::string& value) {
                                   gLzsIdentity = value;
                                   std::ranges::replace(gLzsIdentity, '_', ' ');
                               }),
                       identityRefusal));
    w.push_back(noEffect("/LANGUAGEGERMAN"));
    w.push_back(noEffect("/LANGUAGEENGLISH"));
    w.push_back(setsFileName("/FRTSLST", gRtsListFile));
    w.push_back(setsFileName("/FCODESYSLST", gCodesysListFile));
    w.push_back(
        Taking(WordValue::Text,
               namingFile(setting("/FCFG", [](const std::string& value) { ReadAndTellConfigFile(Trim(value)); })),
               settingsFileRefusal));
    w.push_back(namingFile(
        {"/F", WordKind::Setting, [](const std::string& value, CommandRunState&, CommandOperations& operations) {
             gCurrentFile = value;
             operations.setMainCaption("DOWNLOAD  " + value);
             return true;
         }}));
    w.push_back(setsFlag("/MOTOROLABYTEORDER", gMotorolaByteOrder, true));
    w.push_back(Taking(WordValue::Comment, noEffect("/REM")));
    return w;
}

} // namespace

const std::vector<CommandWord>& SettingWords()
{
    static const std::vector<CommandWord> words = makeSettingWords();
    return words;
}

} // namespace plclink
