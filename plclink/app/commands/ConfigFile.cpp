#include "plclink/app/commands/ConfigFile.h"

#include "plclink/app/commands/CommandWordTable.h"
#include "plclink/app/commands/ConfigFileLines.h"
#include "plclink/app/commands/PasswordProtection.h"
#include "plclink/image/files/H86Lines.h"
#include "plclink/lifecycle/AppState.h"
#include "plclink/link/base/AnsiTextFile.h"
#include "plclink/link/base/FilePaths.h"
#include "plclink/link/base/TextHelpers.h"
#include "plclink/link/feedback/Feedback.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <sstream>
#include <vector>

namespace plclink {

namespace {

// The line as the keys match it: blanks and tabs before the key, around its "=" and at the end
// dropped, as a command file's line drops them. A plain password keeps its blanks, which are part of it.
std::string tidyLine(const std::string& line)
{
    const std::string trimmed = TrimBlanksAndTabs(line);
    const std::size_t equals = trimmed.find('=');
    if (equals == std::string::npos)
        return trimmed;
    const std::string key = TrimBlanksAndTabs(trimmed.substr(0, equals)) + "=";
    if (UpperCase(key, CaseRule::Latin1) == "/PASSWORD=")
        return key + line.substr(line.find('=') + 1);
    const std::string value = trimmed.substr(equals + 1);
    return key + value.substr(std::min(value.find_first_not_of(" \t"), value.size()));
}

// The settings-file key the line, tidied, gives its setting with: exactly a key of the setting table,
// so a key that begins another ("/CAN", "/CRC") takes no line that only begins with it; none for a
// line that gives no setting.
std::string keyOfLine(const std::string& line)
{
    const std::string name = UpperCase(line.substr(0, line.find('=')), CaseRule::Latin1);
    return SettingsFileKey(name) ? name : std::string();
}

// The line of that key takes effect when its value is one the key takes; what it cannot be is said.
std::optional<std::string> readSettingLine(const std::string& line, const std::string& key, KeptValues& kept,
                                           bool apply)
{
    const Setting& setting = *SettingsFileKey(key);
    const std::size_t equals = line.find('=');
    const std::string asRead = equals == std::string::npos ? std::string() : line.substr(equals + 1);
    const std::string value = UpperCase(asRead, CaseRule::Latin1);
    const CommandWord& word = setting.word;
    std::optional<std::string> refusal;
    if (word.value == WordValue::None && !asRead.empty())
        refusal = "it takes no value";
    else if (word.check)
        refusal = word.check(value);
    if (refusal)
        return key + " cannot take \"" + asRead + "\": " + *refusal;
    if (apply)
        setting.fromFile(value, asRead, kept);
    return std::nullopt;
}

std::vector<ConfigLine> configLinesOf(const std::string& text)
{
    std::vector<ConfigLine> lines;
    for (const std::string_view line : SplitLines(text))
        lines.push_back({std::string(line), keyOfLine(tidyLine(std::string(line)))});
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
        const std::string key = keyOfLine(line);
        lines.push_back({std::string(lineView), key});
        if (key.empty())
            continue;
        if (const std::optional<std::string> fault = readSettingLine(line, key, kept, apply))
            reading.faults.push_back("Settings file " + path + ", line " + std::to_string(lines.size()) + ": " +
                                     *fault);
    }
    // Such a file gave nothing, and its lines are not told one by one.
    if (const std::optional<std::string> fault = NoSettingFault(path, lines)) {
        reading.faults.push_back(*fault);
        return reading;
    }
    if (!apply)
        return reading;
    ApplyKeptValues(kept);
    reading.notes = UnknownLineNotes(path, lines);
    if (!kept.passwordNotUsed.empty())
        reading.notes.push_back("the password in " + path + " " + kept.passwordNotUsed +
                                ": it is not used, and kept as it stands");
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
    for (const Setting& setting : SettingTable())
        if (setting.written)
            if (const std::optional<std::string> line = setting.written())
                out << *line << "\r\n";
    return out.str();
}

bool WriteConfigFile(const std::string& path, std::string* reason)
{
    // Written without the password it is to keep, the file would lose it: it stays as it was.
    if (const std::optional<std::string> keyFault = gStorePassword ? PasswordKeyFault() : std::nullopt)
        return refuseWrite(reason, "the password cannot be kept: " + *keyFault);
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
