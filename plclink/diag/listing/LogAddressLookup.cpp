#include "plclink/diag/listing/LogAddressLookup.h"

#include "plclink/diag/listing/ListFileCheck.h"
#include "plclink/diag/listing/ListFileLines.h"
#include "plclink/image/ImageState.h"
#include "plclink/link/base/HexText.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/feedback/Feedback.h"
#include "plclink/link/feedback/FileChecks.h"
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
// A symbol's line: its address, size, scope, kind, name and file.
constexpr std::size_t kSymbolFields = 6;
constexpr std::size_t kNameField = 4;
constexpr std::size_t kHexPrefixLength = 2; // "0x"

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

// The setting, asked for with the dialog when empty; false when the lookup ends here.
bool haveFile(Feedback& feedback, std::string& setting, const char* missing, const AddressLookupWindows& windows)
{
    if (setting.empty()) {
        feedback.showInfo(missing);
        std::string chosen;
        if (!windows.chooseFile || !windows.chooseFile(chosen))
            return false;
        setting = chosen;
    }
    return CheckFileToRead(feedback, setting);
}

// The base of the code RAM from its line in the symbols table.
std::optional<std::uint32_t> codeRamBaseOf(const std::string& line)
{
    if (!contains(line, kCodeRam))
        return std::nullopt;
    const std::vector<std::string> fields = BlankFields(CollapseBlanks(line));
    if (fields.size() <= kNameField || fields[kNameField] != kCodeRam || fields[0].size() <= kHexPrefixLength)
        return std::nullopt;
    std::string base = fields[0].substr(kHexPrefixLength);
    if (const Address value = HexToDWord(base); value > 0)
        return value;
    return std::nullopt;
}

// Where the map listing's lines are: ahead of the symbols table the code runs from a (.text) line
// to a data section; the table sorted by address runs to the one sorted by name or the listing's end.
class MapSections {
public:
    bool inSymbols() const { return m_symbols; }
    bool holdsAddresses() const { return m_symbols || m_code; }

    // False where the lines of interest end.
    bool follow(const std::string& line)
    {
        if (contains(line, kSymbolsByAddress))
            m_symbols = true;
        if (contains(line, kSymbolsByName) || contains(line, kListingEnd))
            return false;
        if (!m_symbols) {
            if (contains(line, "(.text)"))
                m_code = true;
            if (contains(line, ".rodata") || contains(line, ".data") || contains(line, ".traptab"))
                m_code = false;
        }
        return true;
    }

private:
    bool m_symbols = false;
    bool m_code = false;
};

// The line of the highest address at or below the one looked up, the first of several alike, as
// long as the listing goes on beyond it.
class NearestSymbol {
public:
    explicit NearestSymbol(std::uint32_t address) : m_address(address) {}

    void consider(std::uint32_t value, const std::string& line)
    {
        const std::int64_t looked = m_address;
        if (value <= m_address && looked - m_candidate > looked - value) {
            m_candidate = value;
            m_candidateLine = line;
        }
        m_highest = std::max(m_highest, value);
    }

    // The symbol's name, or its whole line when the line has too few fields.
    std::optional<std::string> name() const
    {
        if (m_highest <= m_address || m_candidateLine.empty())
            return std::nullopt;
        const std::vector<std::string> fields = BlankFields(CollapseBlanks(m_candidateLine));
        return fields.size() >= kSymbolFields ? fields[kNameField] : m_candidateLine;
    }

private:
    std::uint32_t m_address;
    std::uint32_t m_candidate = kCandidateStart;
    std::uint32_t m_highest = 0;
    std::string m_candidateLine;
};

} // namespace

RtsSymbol FindRtsSymbol(Feedback& feedback, const std::string& mapListing, std::uint32_t address)
{
    RtsSymbol result;
    MapSections sections;
    NearestSymbol nearest(address);
    ListFileLines file(feedback, mapListing);
    std::string line;
    while (file.next(line)) {
        if (sections.inSymbols()) {
            if (const std::optional<std::uint32_t> base = codeRamBaseOf(line))
                result.codeRamBase = *base;
        }
        if (!sections.follow(line))
            break;
        if (!sections.holdsAddresses())
            continue;
        if (const auto value = lineAddress(line))
            nearest.consider(*value, line);
    }
    if (const std::optional<std::string> name = nearest.name())
        result.name = *name;
    return result;
}

int FindListFileLine(Feedback& feedback, const std::string& listFile, std::uint32_t address, std::uint32_t codeRamBase)
{
    ListFileLines file(feedback, listFile);
    std::string line;
    for (int number = 1; file.next(line); ++number) {
        const std::vector<std::string> fields = BlankFields(CollapseBlanks(ReplaceTabs(line)));
        if (fields.size() < 2 || !IsHexString(fields[0]))
            continue;
        std::string offset = fields[0];
        // Past FFFFFFFFh the sum lies above every address; in 32 bits it would wrap below them.
        if (std::uint64_t{HexToDWord(offset)} + codeRamBase > address)
            return number;
    }
    return 0;
}

void ShowAddressInListFile(LinkContext& link, std::uint32_t address, const AddressLookupWindows& windows)
{
    if (!haveFile(link.feedback, gRtsListFile, "Missing name of RTS listfile", windows))
        return;
    const RtsSymbol symbol = FindRtsSymbol(link.feedback, gRtsListFile, address);
    if (!symbol.name.empty() && symbol.name != kCodeRam) {
        link.feedback.showBox(symbol.name, vbOKOnly, gRtsListFile);
        return;
    }
    if (symbol.codeRamBase == 0)
        return;
    if (!haveFile(link.feedback, gCodesysListFile, "Missing name of CoDeSys listfile", windows))
        return;
    if (!CheckListFileUpToDate(link, gCodesysListFile) &&
        link.feedback.askUser("File is out of date: " + gCodesysListFile + "\r\r" + "Continue?",
                              vbYesNo | vbExclamation) != mbYes) {
        gCodesysListFile.clear();
        return;
    }
    const int line = FindListFileLine(link.feedback, gCodesysListFile, address, symbol.codeRamBase);
    if (line == 0) {
        link.feedback.showBox("Not found", vbOKOnly, kAppTitle);
        return;
    }
    if (windows.showListFile)
        windows.showListFile(gCodesysListFile, line);
}

} // namespace plclink
