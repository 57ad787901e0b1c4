#include "plclink/app/commands/ConfigFile.h"

#include "platform/comm/CommControl.h"
#include "plclink/app/commands/CommandValues.h"
#include "plclink/app/commands/ConfigFileLines.h"
#include "plclink/app/commands/PasswordProtection.h"
#include "plclink/app/commands/Settings.h"
#include "plclink/app/state/AppState.h"
#include "plclink/image/ImageState.h"
#include "plclink/image/files/CrcSetting.h"
#include "plclink/image/files/H86Lines.h"
#include "plclink/lifecycle/MainState.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/base/AnsiTextFile.h"
#include "plclink/link/base/FilePaths.h"
#include "plclink/link/base/HexText.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/TextHelpers.h"
#include "plclink/link/can/CanLink.h"
#include "plclink/link/feedback/Feedback.h"
#include "plclink/link/protocol/Interface.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/protocol/ProtocolSwitch.h"
#include "plclink/link/serial/SerialLink.h"
#include "plclink/link/serial/SerialPorts.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <sstream>
#include <vector>

namespace plclink {

namespace {

// Values that take effect only after the last line, each from the last line of its key.
struct KeptValues {
    std::optional<std::int16_t> canBaudrate;
    std::optional<std::int32_t> rs232Baudrate;
    std::optional<std::string> language;
    std::optional<std::string> fileName;
    std::optional<std::string> path;
    bool sealedElsewhere = false; // a password line kept as it stands, sealed with another key
};

// value: the line after the key, upper-cased; asRead: the same part of the line as it was read.
using KeyEffect = std::function<void(const std::string& value, const std::string& asRead, KeptValues& kept)>;

struct ConfigKey {
    std::string key;
    KeyEffect apply;
    // The command line's rule for the value: a value it refuses is not taken.
    std::function<std::optional<std::string>(const std::string& value)> refusal = nullptr;
};

// The command line's range of the word the key stands for.
std::function<std::optional<std::string>(const std::string&)> rangeOf(RangedValue value)
{
    return [value](const std::string& text) { return OutsideRange(text, RangeOf(value)); };
}

bool flagValue(const std::string& value) { return value == "1"; }

// The memory areas as the file names them, in the writer's order. Areas with one key have an empty name.
struct AreaKeys {
    const char* baseKey;
    const char* sizeKey;
    MemoryRange* area;
};

const std::vector<AreaKeys>& areaKeysInWriterOrder()
{
    static const std::vector<AreaKeys> keys{
        {"/BASEBOOT=", "/BOOTSIZE=", &gBootArea},
        {"/BASELZS=", "/LZSSIZE=", &gLzsArea},
        {"/BASEUSERPROGRAM=", "/USERPROGRAMSIZE=", &gUserProgramArea},
        {"/BASEFILEFLASH=", "/FILEFLASHSIZE=", &gFileFlashArea},
        {"/BASEUSERFLASH=", "/USERFLASHSIZE=", &gUserFlashArea},
        {"/BASEDATAFLASH=", "/DATAFLASHSIZE=", &gDataFlashArea},
        {"/BASERAM=", "/RAMSIZE=", &gRamArea},
        {"/BASEDATA=", "/DATASIZE=", &gDataArea},
        {"/BASEMEMORYRETAIN=", "/MEMORYRETAINSIZE=", &gMemoryRetainArea},
        {"/BASEVARRETAIN=", "/VARRETAINSIZE=", &gVarRetainArea},
        {"/BASEMEMORY=", "/MEMORYSIZE=", &gMemoryArea},
        {"/BASEPLCPARAMETER=", "/PLCPARAMETERSIZE=", &gPlcParameterArea},
        {"", "/EEPROMSIZE=", &gEepromArea},
        {"/BASEAPPLC=", "/APPLCSIZE=", &gApplcArea},
    };
    return keys;
}

constexpr std::size_t kBootAndRuntimeAreas = 2; // the first two of the writer's list

struct AreaFlagKey {
    const char* key;
    FileAreaIndex area;
};

constexpr AreaFlagKey kFileAreaFlagKeys[] = {
    {"/DLFILEENABLED=", faDl},
    {"/FILEFLASHFILEENABLED=", faFileFlash},
    {"/USERFLASHFILEENABLED=", faUserFlash},
    {"/DATAFLASHFILEENABLED=", faDataFlash},
    {"/MEMORYRETAINFILEENABLED=", faMemRetain},
    {"/VARRETAINFILEENABLED=", faVarRetain},
    {"/EEPROMFILEENABLED=", faEeprom},
    {"/PLCPARAMETERFILEENABLED=", faPlcParameter},
};

KeyEffect setsText(std::string& target)
{
    return [&target](const std::string& value, const std::string&, KeptValues&) { target = value; };
}

// A file name keeps the case it was written in.
KeyEffect setsFileName(std::string& target)
{
    return [&target](const std::string&, const std::string& asRead, KeptValues&) { target = asRead; };
}

KeyEffect setsHex(std::uint32_t& target)
{
    return [&target](const std::string& value, const std::string&, KeptValues&) { target = ReadHexValue(value); };
}

KeyEffect setsNumber16(std::int16_t& target)
{
    return [&target](const std::string& value, const std::string&, KeptValues&) { target = ReadConfigNumber16(value); };
}

KeyEffect setsFlag(bool& target)
{
    return [&target](const std::string&, const std::string&, KeptValues&) { target = true; };
}

KeyEffect setsMenuSetting(bool& setting, ShownState mark, std::optional<ShownState> after = {})
{
    return [&setting, mark, after](const std::string& value, const std::string&, KeptValues&) {
        setting = flagValue(value);
        StateChanged(mark);
        if (after)
            StateChanged(*after);
    };
}

void setPorts(std::int16_t port)
{
    if (gRs232PortOpen)
        CloseRs232Port(ProgramSerialPorts());
    if (SerialPorts* ports = ProgramSerialPorts()) {
        ports->MSComm1().setCommPort(port);
        ports->MSComm2().setCommPort(port);
    }
}

// The memory-area keys from `first` up to `last` of the writer's list; the reader tries the
// bootloader's and runtime system's keys after the others.
void appendAreaKeys(std::vector<ConfigKey>& keys, std::size_t first, std::size_t last)
{
    const std::vector<AreaKeys>& areas = areaKeysInWriterOrder();
    for (std::size_t i = first; i < std::min(last, areas.size()); ++i) {
        if (*areas[i].baseKey)
            keys.push_back({areas[i].baseKey, setsHex(areas[i].area->Base)});
        keys.push_back({areas[i].sizeKey, setsHex(areas[i].area->Size)});
    }
}

// The keys in the order the reader tries them: where one key begins another, the longer one
// comes first or the shorter one needs its "=" ("/CAN" after "/CANBAUDRATE=", "/CANINT=", ...).
const std::vector<ConfigKey>& configKeys()
{
    static const std::vector<ConfigKey> keys = [] {
        std::vector<ConfigKey> k;
        k.push_back({"/LZSVERSION=",
                     [](const std::string& v, const std::string&, KeptValues&) {
                         std::int16_t variant = ReadConfigNumber16(v);
                         SelectProtocolVariant(variant);
                     },
                     rangeOf(RangedValue::ProtocolVariantNumber)});
        k.push_back(
            {"/LANGUAGE=", [](const std::string& v, const std::string&, KeptValues& kept) { kept.language = v; }});
        k.push_back({"/FILENAME=",
                     [](const std::string&, const std::string& asRead, KeptValues& kept) { kept.fileName = asRead; }});
        k.push_back(
            {"/PATH=", [](const std::string&, const std::string& asRead, KeptValues& kept) { kept.path = asRead; }});
        k.push_back({"/NOCRC", [](const std::string&, const std::string&, KeptValues&) { SetWithCrc(false); }});
        k.push_back({"/CRC", [](const std::string&, const std::string&, KeptValues&) { SetWithCrc(true); }});
        k.push_back(
            {"/COM=", [](const std::string& v, const std::string&, KeptValues&) { setPorts(ReadConfigNumber16(v)); },
             rangeOf(RangedValue::ComPort)});
        k.push_back({"/RS232BAUDRATE=",
                     [](const std::string& v, const std::string&, KeptValues& kept) {
                         kept.rs232Baudrate = ReadConfigNumber32(v);
                     },
                     rangeOf(RangedValue::Rate)});
        k.push_back({"/RS232", [](const std::string&, const std::string&, KeptValues&) { SelectInterface(ifRs232); }});
        k.push_back({"/USB", [](const std::string&, const std::string&, KeptValues&) { SelectInterface(ifUsb); }});
        k.push_back({"/CANBAUDRATE=",
                     [](const std::string& v, const std::string&, KeptValues& kept) {
                         kept.canBaudrate = ReadConfigNumber16(v);
                     },
                     rangeOf(RangedValue::Rate)});
        k.push_back({"/CANINT=", setsNumber16(gCanIsaInterrupt)});
        k.push_back({"/CANBASE=", setsNumber16(gCanIsaBase)});
        k.push_back({"/MODUL=",
                     [](const std::string& v, const std::string&, KeptValues&) {
                         gDownloadId = ReadConfigNumber16(v);
                         ComputeCanIds(gProtocolVariant, gDownloadId, gCanIdToPlc, gCanIdFromPlc);
                     },
                     rangeOf(RangedValue::ModuleNumber)});
        k.push_back({"/VCIVERSION=", setsNumber16(gVciVersion), rangeOf(RangedValue::VciVersion)});
        k.push_back({"/CANBOARD=",
                     [](const std::string& v, const std::string&, KeptValues&) {
                         gCanBoard = ReadConfigNumber16(v);
                         gCanDriver = GetCanDriverKind();
                     },
                     rangeOf(RangedValue::CanBoard)});
        k.push_back({"/CAN", [](const std::string&, const std::string&, KeptValues&) { SelectInterface(ifCan); }});
        k.push_back({"/SCANFROM=", setsText(gScanFrom)});
        k.push_back({"/SCANTO=", setsText(gScanTo)});
        // The value starts at the second character after the key, the first taken to be "=".
        k.push_back({"/H86LINELEN", [](const std::string& v, const std::string&, KeptValues&) {
                         const std::uint8_t length = ReadNumber8(v.size() > 1 ? v.substr(1) : std::string());
                         if (length == 16 || length == 32) {
                             gH86LineLen = length;
                             StateChanged(ShownState::H86LineLengthMark);
                         }
                     }});
        appendAreaKeys(k, kBootAndRuntimeAreas, SIZE_MAX);
        k.push_back({"/BINANFADR=", setsHex(gBinStartAddress)});
        k.push_back({"/BINENDADR=", setsHex(gBinEndAddress)});
        const auto setsAreaEnabled = [](FileAreaIndex area) -> KeyEffect {
            return [area](const std::string& v, const std::string&, KeptValues&) {
                gFileAreas[area].Enabled = flagValue(v);
            };
        };
        k.push_back({kFileAreaFlagKeys[0].key, setsAreaEnabled(faDl)});
        appendAreaKeys(k, 0, kBootAndRuntimeAreas);
        for (const AreaFlagKey& f : kFileAreaFlagKeys)
            if (f.area != faDl)
                k.push_back({f.key, setsAreaEnabled(f.area)});
        k.push_back({"/PASSWORD=", [](const std::string&, const std::string& asRead, KeptValues&) {
                         gPassword = asRead;
                         gStorePassword = true;
                         gPasswordSealedElsewhere.clear();
                     }});
        // A value this key cannot open is another account's or computer's password: it is not used,
        // and the next write gives it back as it stands rather than dropping it.
        k.push_back({"/PROTECTEDPASSWORD=", [](const std::string&, const std::string& asRead, KeptValues& kept) {
                         if (const std::optional<std::string> password = UnprotectPassword(asRead)) {
                             gPassword = *password;
                             gStorePassword = true;
                             gPasswordSealedElsewhere.clear();
                         } else {
                             gPasswordSealedElsewhere = asRead;
                             kept.sealedElsewhere = true;
                         }
                     }});
        k.push_back({"/MAPSELECTED=", setsNumber16(gMapSelected)});
        k.push_back({"/BOOTSTRAPFILENAME1=", setsFileName(gBootstrapFile1)});
        k.push_back({"/BOOTSTRAPFILENAME2=", setsFileName(gBootstrapFile2)});
        k.push_back({"/BOOTSTRAPFILENAME3=", setsFileName(gBootstrapFile3)});
        k.push_back({"/SUPPORTEXTENDEDCONTROLLER", [](const std::string&, const std::string&, KeptValues&) {
                         gSupportExtendedController = true;
                         StateChanged(ShownState::ProtocolMenus);
                     }});
        k.push_back({"/DISABLEMAPREADING", setsFlag(gDisableMapReading)});
        k.push_back({"/WRITECFG", [](const std::string&, const std::string&, KeptValues&) { gWriteConfig = true; }});
        k.push_back({"/NOWRITECFG", [](const std::string&, const std::string&, KeptValues&) { gWriteConfig = false; }});
        k.push_back({"/RTSLSTFILENAME=", setsFileName(gRtsListFile)});
        k.push_back({"/CODESYSLSTFILENAME=", setsFileName(gCodesysListFile)});
        k.push_back({"/ASKBEFOREDOWNLOAD=", setsMenuSetting(gAskBeforeDownload, ShownState::AskBeforeDownloadMark)});
        k.push_back({"/TOOLTIPS=", setsMenuSetting(gShowToolTips, ShownState::ToolTipsMark, ShownState::ToolTips)});
        k.push_back({"/WELCOMEGOODBYE=", setsMenuSetting(gWelcomeGoodBye, ShownState::WelcomeGoodByeMark)});
        return k;
    }();
    return keys;
}

void applyKeptValues(const KeptValues& kept)
{
    if (kept.canBaudrate) {
        if (const std::uint8_t code = CanBaudToCode(*kept.canBaudrate))
            gCanBaudCode = code;
    }
    if (kept.rs232Baudrate && *kept.rs232Baudrate > 0)
        if (SerialPorts* ports = ProgramSerialPorts())
            ports->MSComm1().setSettings(std::to_string(*kept.rs232Baudrate) + ",N,8,1");
    if (kept.language && (*kept.language == "GERMAN" || *kept.language == "ENGLISH" || *kept.language == "OTHER"))
        gLanguage = *kept.language;
    if (kept.fileName && !kept.fileName->empty())
        gDialogFileName = *kept.fileName;
    if (kept.path && !kept.path->empty())
        TryChangeDir(*kept.path);
}

std::string flagText(bool on) { return on ? "1" : "0"; }

std::string hexText(std::uint32_t value) { return "H" + DWordToHex(value); }

int portNumber(bool usb)
{
    SerialPorts* ports = ProgramSerialPorts();
    if (!ports)
        return 1;
    return usb ? ports->MSComm2().CommPort() : ports->MSComm1().CommPort();
}

std::string rs232RateText()
{
    SerialPorts* ports = ProgramSerialPorts();
    if (!ports)
        return "57600";
    const std::string settings = Trim(ports->MSComm1().Settings());
    return settings.substr(0, settings.find(','));
}

// The line as the keys match it: blanks before the key, around its "=" and at the end dropped, as
// a command file's line drops them. A plain password keeps its blanks, which are part of it.
std::string tidyLine(const std::string& line)
{
    const std::string trimmed = Trim(line);
    const std::size_t equals = trimmed.find('=');
    if (equals == std::string::npos)
        return trimmed;
    const std::string key = Trim(trimmed.substr(0, equals)) + "=";
    if (UpperCase(key, CaseRule::Latin1) == "/PASSWORD=")
        return key + line.substr(line.find('=') + 1);
    const std::string value = trimmed.substr(equals + 1);
    return key + value.substr(std::min(value.find_first_not_of(' '), value.size()));
}

// The key the line gives its setting with: the first the reader tries that the line, tidied and
// upper-cased, begins with; none for a line that gives no setting.
const ConfigKey* keyOfLine(const std::string& upper)
{
    for (const ConfigKey& key : configKeys())
        if (upper.starts_with(key.key))
            return &key;
    return nullptr;
}

ConfigLine configLine(std::string_view line, const ConfigKey* key)
{
    return {std::string(line), key ? key->key : std::string()};
}

std::vector<ConfigLine> configLinesOf(const std::string& text)
{
    std::vector<ConfigLine> lines;
    for (const std::string_view line : SplitLines(text))
        lines.push_back(configLine(line, keyOfLine(UpperCase(tidyLine(std::string(line)), CaseRule::Latin1))));
    return lines;
}

// Reads the file's lines; with `apply` they take effect, else only the faults are gathered.
ConfigFileReading readConfigLines(const std::string& path, bool apply)
{
    ConfigFileReading reading;
    std::error_code error;
    const std::optional<std::string> text = ReadUtf8OrAnsiTextFile(path, error);
    if (!text) {
        const bool noFile = error == std::errc::invalid_argument;
        reading.faults.push_back("Settings file " + path +
                                 " cannot be read: " + (noFile ? "not a regular file" : error.message()));
        return reading;
    }
    KeptValues kept;
    std::vector<ConfigLine> lines;
    for (const std::string_view lineView : SplitLines(*text)) {
        const std::string line = tidyLine(std::string(lineView));
        InstalledFeedback().processPendingWindowEvents();
        const std::string upper = UpperCase(line, CaseRule::Latin1);
        const ConfigKey* key = keyOfLine(upper);
        lines.push_back(configLine(lineView, key));
        if (!key)
            continue;
        const std::string value = upper.substr(key->key.size());
        if (const std::optional<std::string> refusal = key->refusal ? key->refusal(value) : std::nullopt) {
            reading.faults.push_back("Settings file " + path + ", line " + std::to_string(lines.size()) + ": " +
                                     key->key.substr(0, key->key.size() - 1) + " cannot take \"" +
                                     line.substr(key->key.size()) + "\": " + *refusal);
            continue;
        }
        if (apply)
            key->apply(value, line.substr(key->key.size()), kept);
    }
    // Such a file gave nothing, and its lines are not told one by one.
    if (const std::optional<std::string> fault = NoSettingFault(path, lines)) {
        reading.faults.push_back(*fault);
        return reading;
    }
    if (!apply)
        return reading;
    applyKeptValues(kept);
    reading.notes = UnknownLineNotes(path, lines);
    if (kept.sealedElsewhere)
        reading.notes.push_back("the password in " + path + " was sealed with another key than " +
                                PasswordKeyPath().string() + ": it is not used, and kept as it stands");
    return reading;
}

bool refuseWrite(std::string* reason, const std::string& why)
{
    if (reason)
        *reason = why;
    return false;
}

} // namespace

ConfigFileReading ReadConfigFile(const std::string& path) { return readConfigLines(path, true); }

std::string JoinedFaults(const std::vector<std::string>& faults, const std::string& separator)
{
    std::string joined;
    for (const std::string& fault : faults)
        joined += (joined.empty() ? "" : separator) + fault;
    return joined;
}

std::vector<std::string> ConfigFileFaults(const std::string& path) { return readConfigLines(path, false).faults; }

bool ReadAndTellConfigFile(const std::string& path)
{
    const ConfigFileReading reading = ReadConfigFile(path);
    for (const std::string& note : reading.notes) {
        std::fputs(("PlcLink: " + note + "\n").c_str(), stderr);
        std::fflush(stderr);
    }
    if (reading.faults.empty())
        return true;
    InstalledFeedback().showWarning(JoinedFaults(reading.faults, "\n"));
    return false;
}

std::string ConfigFileText()
{
    std::ostringstream out;
    const auto line = [&out](const std::string& text) { out << text << "\r\n"; };
    line("/LZSVERSION=" + std::to_string(gProtocolVariant));
    if (!gDialogFileName.empty())
        line("/FILENAME=" + gDialogFileName);
    if (!gCurrentFile.empty())
        line("/PATH=" + CurrentFolder());
    line(gWithCrc ? "/CRC" : "/NOCRC");
    if (gInterface == ifCan)
        line("/CAN");
    const std::string canRate = CanCodeToBaud(gCanBaudCode);
    line("/CANBAUDRATE=" + (canRate.empty() ? std::string("125") : canRate));
    line("/CANBOARD=" + std::to_string(gCanBoard));
    line("/CANINT=" + hexText(static_cast<std::uint16_t>(gCanIsaInterrupt)));
    line("/CANBASE=" + hexText(static_cast<std::uint16_t>(gCanIsaBase)));
    line("/MODUL=" + std::to_string(gDownloadId));
    line("/VCIVERSION=" + std::to_string(gVciVersion));
    line("/SCANFROM=" + gScanFrom);
    line("/SCANTO=" + gScanTo);
    if (gInterface == ifRs232)
        line("/RS232");
    else if (gInterface == ifUsb)
        line("/USB");
    line("/COM=" + std::to_string(portNumber(gInterface == ifUsb)));
    line("/RS232BAUDRATE=" + rs232RateText());
    for (const AreaKeys& a : areaKeysInWriterOrder()) {
        if (*a.baseKey)
            line(a.baseKey + hexText(a.area->Base));
        line(a.sizeKey + hexText(a.area->Size));
    }
    line("/BINANFADR=" + hexText(gBinStartAddress));
    line("/BINENDADR=" + hexText(gBinEndAddress));
    line("/H86LINELEN=" + std::to_string(gH86LineLen));
    for (const AreaFlagKey& f : kFileAreaFlagKeys)
        line(f.key + flagText(gFileAreas[f.area].Enabled));
    if (gStorePassword) {
        if (const std::optional<std::string> sealed = ProtectPassword(gPassword))
            line("/PROTECTEDPASSWORD=" + *sealed);
    } else if (!gPasswordSealedElsewhere.empty()) {
        line("/PROTECTEDPASSWORD=" + gPasswordSealedElsewhere);
    }
    line("/MAPSELECTED=" + std::to_string(gMapSelected));
    line("/BOOTSTRAPFILENAME1=" + gBootstrapFile1);
    line("/BOOTSTRAPFILENAME2=" + gBootstrapFile2);
    line("/BOOTSTRAPFILENAME3=" + gBootstrapFile3);
    if (gSupportExtendedController)
        line("/SUPPORTEXTENDEDCONTROLLER");
    if (gDisableMapReading)
        line("/DISABLEMAPREADING");
    if (!gRtsListFile.empty())
        line("/RTSLSTFILENAME=" + gRtsListFile);
    if (!gCodesysListFile.empty())
        line("/CODESYSLSTFILENAME=" + gCodesysListFile);
    line("/ASKBEFOREDOWNLOAD=" + flagText(gAskBeforeDownload));
    line("/TOOLTIPS=" + flagText(gShowToolTips));
    line("/WELCOMEGOODBYE=" + flagText(gWelcomeGoodBye));
    return out.str();
}

bool WriteConfigFile(const std::string& path, std::string* reason)
{
    // The lines of the file there that give no setting stay; a file whose lines cannot be read, or
    // none of whose lines is a setting, is not written over.
    std::error_code error;
    std::vector<ConfigLine> old;
    if (const std::optional<std::string> text = ReadUtf8OrAnsiTextFile(path, error))
        old = configLinesOf(*text);
    else if (IsRegularFile(path))
        return refuseWrite(reason, error.message() + ": its lines cannot be read, and it is kept as it stands");
    if (NoSettingFault(path, old))
        return refuseWrite(reason, "none of its lines is a setting, and it is kept as it stands");
    const std::string text = WithUnknownLinesKept(old, configLinesOf(ConfigFileText()));
    if (WriteAnsiOrUtf8TextFile(path, text, error))
        return true;
    return refuseWrite(reason, error.message());
}

} // namespace plclink
