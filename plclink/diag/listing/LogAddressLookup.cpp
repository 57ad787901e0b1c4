#include "plclink/diag/listing/LogAddressLookup.h"

#include "plclink/diag/listing/ListFileCheck.h"
#include "plclink/diag/listing/ListFileLines.h"
#include "plclink/link/base/FilePaths.h"
#include "plclink/link/base/HexText.h"
#include "plclink/link/base/ImageState.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/feedback/MainWindowServices.h"
#include "plclink/link/feedback/MessageBoxes.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace plclink {

namespace {

constexpr char kSymbolsByAddress[] = "Symbols (global (S = g) and static (S = l); sorted by address)";
constexpr char kSymbolsByName[] = "Symbols (global (S = g) and static (S = l); sorted by name)";
constexpr char kListingEnd[] = "END EXTENDED MAP LISTING";
constexpr char kCodeRam[] = "CodeRam";
constexpr std::uint32_t kCandidateStart = 0xFFFFFF;

bool contains(const std::string& line, const char* marker) { return line.find(marker) != std::string::npos; }

std::optional<std::uint32_t> lineAddress(const std::string& line)
{
    const std::size_t at = line.find("0x");
    if (at == std::string::npos)
        return std::nullopt;
    const std::size_t end = line.find(' ', at);
    std::string digits = line.substr(at + 2, end == std::string::npos ? std::string::npos : end - at - 2);
    return static_cast<std::uint32_t>(HexToDWord(digits));
}

void message(const std::string& text, const std::string& title)
{
    if (WindowDialogs* dialogs = MainDialogs())
        dialogs->messageBox(text, vbOKOnly, title);
}

// The setting, asked for with the dialog when empty; false when the lookup ends here.
bool haveFile(std::string& setting, const char* missing, const AddressLookupWindows& windows)
{
    if (setting.empty()) {
        ShowInfo(missing);
        std::string chosen;
        if (!windows.chooseFile || !windows.chooseFile(chosen))
            return false;
        setting = chosen;
    }
    if (!FileExists(setting)) {
        ShowWarning("File not found: " + setting);
        return false;
    }
    return true;
}

} // namespace

RtsSymbol FindRtsSymbol(const std::string& mapListing, std::uint32_t address)
{
    RtsSymbol result;
    std::uint32_t candidate = kCandidateStart, highest = 0;
    std::string candidateLine;
    bool symbols = false, code = false;
    ListFileLines file(mapListing);
    std::string line;
    while (file.next(line)) {
        const std::vector<std::string> fields = BlankFields(CollapseBlanks(line));
        if (symbols && contains(line, kCodeRam) && fields.size() >= 5 && fields[4] == kCodeRam &&
            fields[0].size() > 2) {
            std::string base = fields[0].substr(2);
            if (const double value = HexToDWord(base); value > 0)
                result.codeRamBase = static_cast<std::uint32_t>(value);
        }
        if (contains(line, kSymbolsByAddress))
            symbols = true;
        if (contains(line, kSymbolsByName) || contains(line, kListingEnd))
            break;
        if (!symbols) {
            if (contains(line, "(.text)"))
                code = true;
            if (contains(line, ".rodata") || contains(line, ".data") || contains(line, ".traptab"))
                code = false;
        }
        if (!symbols && !code)
            continue;
        const auto value = lineAddress(line);
        if (!value)
            continue;
        const std::int64_t looked = address;
        if (*value <= address && looked - candidate > looked - *value) {
            candidate = *value;
            candidateLine = line;
        }
        highest = std::max(highest, *value);
    }
    if (highest > address && !candidateLine.empty()) {
        const std::vector<std::string> fields = BlankFields(CollapseBlanks(candidateLine));
        result.name = fields.size() >= 6 ? fields[4] : candidateLine;
    }
    return result;
}

int FindListFileLine(const std::string& listFile, std::uint32_t address, std::uint32_t codeRamBase)
{
    ListFileLines file(listFile);
    std::string line;
    for (int number = 1; file.next(line); ++number) {
        const std::vector<std::string> fields = BlankFields(CollapseBlanks(ReplaceTabs(line)));
        if (fields.size() < 2 || !IsHexString(fields[0]))
            continue;
        std::string offset = fields[0];
        if (HexToDWord(offset) + codeRamBase > address)
            return number;
    }
    return 0;
}

void ShowAddressInListFile(std::uint32_t address, const AddressLookupWindows& windows)
{
    if (!haveFile(gRtsListFile, "Missing name of RTS listfile", windows))
        return;
    const RtsSymbol symbol = FindRtsSymbol(gRtsListFile, address);
    if (!symbol.name.empty() && symbol.name != kCodeRam) {
        message(symbol.name, gRtsListFile);
        return;
    }
    if (symbol.codeRamBase == 0)
        return;
    if (!haveFile(gCodesysListFile, "Missing name of CoDeSys listfile", windows))
        return;
    if (!CheckListFileUpToDate(gCodesysListFile) &&
        AskUser("File is out of date: " + gCodesysListFile + "\r\r" + "Continue?", vbYesNo | vbExclamation) != mbYes) {
        gCodesysListFile.clear();
        return;
    }
    const int line = FindListFileLine(gCodesysListFile, address, symbol.codeRamBase);
    if (line == 0) {
        message("Not found", kAppTitle);
        return;
    }
    if (windows.showListFile)
        windows.showListFile(gCodesysListFile, line);
}

} // namespace plclink
