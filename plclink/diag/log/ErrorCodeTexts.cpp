/*
 * Turns a 32-bit error code into display text and a colour by way of lookup tables for its class,
 * source and cause bytes. One shared set of tables starts with built-in texts, and entries read
 * from DOWNLOAD.EC are laid over them. DecodeErrorCode() splits the code and asks the getters,
 * which index the tables directly. Lookups work before InitErrorCodeTexts() has run, but then give
 * the built-in texts only.
 */
#include "plclink/diag/log/ErrorCodeTexts.h"

#include "plclink/image/files/H86Lines.h"
#include "plclink/link/base/AnsiTextFile.h"
#include "plclink/link/base/FilePaths.h"
#include "plclink/link/base/HexText.h"
#include "plclink/link/base/ModuleStateReset.h"
#include "plclink/link/base/TextHelpers.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <vector>

namespace plclink {
namespace {

constexpr std::size_t kTextWidth = 30;

// Table texts are cut or filled with blanks to one width, so the getters return columns that line
// up; DecodeErrorCode() trims the filling off again.
std::string fixedWidth(const std::string& text)
{
    return PadRightSpaces(MidChars(text, 1, kTextWidth), static_cast<int>(kTextWidth));
}

// The class table has 5 entries and the others 256, one for each value of a byte; the getters rely
// on this and check the range for the class only. causes5 and causes6 replace causes for sources 5
// and 6, and the error code file cannot change them.
struct Tables {
    std::vector<std::string> classes, causes, sources, causes5, causes6;
};

// Each entry starts as its own key in hex, so a code without a known text still shows its number.
// With keyZeroEmpty, key 0 is blank instead.
std::vector<std::string> hexTable(bool keyZeroEmpty)
{
    std::vector<std::string> table(256);
    for (unsigned key = 0; key < table.size(); ++key)
        table[key] = fixedWidth(key == 0 && keyZeroEmpty ? std::string() : DWordToHex(key));
    return table;
}

Tables defaults()
{
    Tables t;
    t.classes.assign(5, fixedWidth({}));
    t.causes = hexTable(true);
    t.sources = hexTable(true);
    t.causes5 = hexTable(false);
    // The first element is written out as a pair with an unsigned key to fix the type of the list;
    // the others convert to it. Keys not listed keep their hex number.
    for (const auto& [key, text] : {std::pair{0xE0u, "DEADLINE"},
                                    {0xE1, "SEQUENCE"},
                                    {0xD2, "ACCESS"},
                                    {0xC3, "PARAMS"},
                                    {0xB4, "DEVICE"},
                                    {0xA5, "OVERFLOW"},
                                    {0x87, "TIMEOUT"},
                                    {0x78, "COMM"},
                                    {0xE9, "ASIC"},
                                    {0xEA, "SYSM"},
                                    {0xFF, "OK"}})
        t.causes5[key] = fixedWidth(text);
    t.causes6 = hexTable(false);
    // The position in this array is the cause number, so the order must stay: INTERN is 0, SIL is
    // 6 and the last one is 39. Causes from 40 on keep their hex number.
    static constexpr const char* kSource6Causes[] = {"INTERN",
                                                     "TSKM",
                                                     "CNR_PCP",
                                                     "CNR_TC",
                                                     "PCP_ST",
                                                     "WDGH",
                                                     "SIL",
                                                     "SYSM",
                                                     "SFL_RAM_CELL",
                                                     "SFL_ROM_CELL",
                                                     "SFL_PCC",
                                                     "SFL_OPC",
                                                     "SFL_PCP_CRC",
                                                     "SFL_CORE_SFR",
                                                     "SFL_BCU",
                                                     "SFL_ECC",
                                                     "PCP_OPCODE",
                                                     "SFL_DMA_PROT",
                                                     "MPUTEST",
                                                     "SFL_WD_INTERN",
                                                     "SFL_CAN_TEST",
                                                     "SFL_BOOT_ROM",
                                                     "SFL_MCHK",
                                                     "SFL_DMA",
                                                     "SFL_ISR",
                                                     "SFL_RAM_PATTERN",
                                                     "FLXCHK_LBK",
                                                     "FLXCHK_RAM",
                                                     "SFL_ASIC",
                                                     "SFL_PRAM_PROT",
                                                     "SFL_PCP_FPI_PROT",
                                                     "SFL_PCP_CSA_PROT",
                                                     "SFL_TC_PCP_FPI_PROT",
                                                     "SFL_LMBECC",
                                                     "SFL_PCP_ISR",
                                                     "SFL_ICACHE",
                                                     "SFL_TRAPCHECK",
                                                     "PCHK_GENERAL_PRAM",
                                                     "SIL_REPORT_MISS",
                                                     "SIL_PCP_OVERLOAD"};
    for (std::size_t key = 0; key < std::size(kSource6Causes); ++key)
        t.causes6[key] = fixedWidth(kSource6Causes[key]);
    return t;
}

Tables& tables()
{
    // Built on first use, so the tables do not depend on the order in which static objects of
    // different source files are initialised.
    static Tables t = defaults();
    return t;
}

// The reset restores the built-in texts only; entries from the file come back with the next load.
const ModuleStateReset s_reset{StateLayer::App, [] { tables() = defaults(); }};

// Takes out blanks inside the line as well, so a heading spelled "C A U S E" is recognised; tabs
// stay.
std::string withoutBlanks(const std::string& line)
{
    std::string copy = line;
    copy.erase(std::remove(copy.begin(), copy.end(), ' '), copy.end());
    return copy;
}

// "H1F" is hexadecimal, "O17" octal; a key without a radix letter is decimal. Nothing for other text.
std::optional<unsigned> parseKey(const std::string& text)
{
    int base = 10;
    std::size_t from = 0;
    if (!text.empty() && (text[0] == 'H' || text[0] == 'h')) {
        base = 16;
        from = 1;
    } else if (!text.empty() && (text[0] == 'O' || text[0] == 'o')) {
        base = 8;
        from = 1;
    }
    unsigned value = 0;
    const char* begin = text.data() + from;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(begin, end, value, base);
    // The whole text after the radix letter has to be a number: "H" alone, "12x", "-1" and values
    // too large for unsigned are all refused. "H1F" gives 31 and "O17" gives 15.
    if (begin == end || error != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

} // namespace

void InitErrorCodeTexts()
{
    // Defaults go in first, because loading overwrites only the entries the file names; otherwise
    // texts from an earlier load would remain.
    tables() = defaults();
    LoadErrorCodeFile();
}

// A missing or unreadable file gives false and leaves the tables as they were.
bool LoadErrorCodeFile()
{
    const std::string path = AppFolderPath("DOWNLOAD.EC");
    if (!FileExists(path))
        return false;
    const std::optional<std::string> text = ReadAnsiTextFile(path);
    if (!text)
        return false;
    ReadErrorCodeText(*text);
    return true;
}

void ReadErrorCodeText(const std::string& text)
{
    Tables& t = tables();
    // Entries ahead of the first heading have no table to go to and are dropped.
    std::vector<std::string>* selected = nullptr;
    for (const std::string_view lineView : SplitLines(text)) {
        const std::string line(lineView);
        unsigned key = 0;
        std::string entry;
        bool end = false;
        if (!line.empty()) {
            // A heading must be the whole line, in capitals. It stays in force until the next
            // heading, so the same key can be given once in each table.
            const std::string word = withoutBlanks(line);
            if (word == "CLASS")
                selected = &t.classes;
            else if (word == "CAUSE")
                selected = &t.causes;
            else if (word == "SOURCE")
                selected = &t.sources;
            end = word == "END";
            const auto colon = line.find(':');
            if (colon != std::string::npos) {
                // A line whose key cannot be read is skipped whole, and reading goes on with the
                // next.
                const std::optional<unsigned> parsed = parseKey(Trim(line.substr(0, colon)));
                if (!parsed)
                    continue;
                key = *parsed;
                // The text ends at a second colon, if there is one: "H1F: Motor : note" stores
                // "Motor" under key 31.
                const auto next = line.find(':', colon + 1);
                entry = Trim(line.substr(colon + 1, next == std::string::npos ? std::string::npos : next - colon - 1));
            }
        }
        // A key beyond the selected table names no entry; the line is left out.
        if (selected && key < selected->size())
            (*selected)[key] = fixedWidth(entry);
        // Whatever follows the END line is not read.
        if (end)
            break;
    }
}

std::string GetErrorSourceText(std::uint8_t source) { return tables().sources[source]; }

std::string GetErrorCauseText(std::uint8_t cause, std::uint8_t source)
{
    // The same cause byte means different things by source: with the built-in texts, E0h is
    // "DEADLINE" for source 5 but just its hex number for source 6.
    const Tables& t = tables();
    if (source == 5)
        return t.causes5[cause];
    if (source == 6)
        return t.causes6[cause];
    return t.causes[cause];
}

std::string GetErrorClassText(std::uint8_t errorClass)
{
    const Tables& t = tables();
    // A class byte can exceed the five entries; it then gives a blank text of the usual width.
    return errorClass < t.classes.size() ? t.classes[errorClass] : fixedWidth({});
}

std::string GetUserErrorText(std::uint8_t number) { return number == 0 ? std::string() : std::to_string(number); }

std::string DecodeErrorCode(std::uint32_t code, std::uint32_t& colour)
{
    // From the low byte up: cause, source, user error, class. 030005E0h is class 3, no user error,
    // source 5 and cause E0h, so it turns red and its cause reads "DEADLINE".
    const auto cause = static_cast<std::uint8_t>(code);
    const auto source = static_cast<std::uint8_t>(code >> 8);
    const auto userError = static_cast<std::uint8_t>(code >> 16);
    const auto errorClass = static_cast<std::uint8_t>(code >> 24);
    // Other classes, 0 among them, leave the colour untouched, so the caller has to set it
    // beforehand.
    if (errorClass == 1 || errorClass == 2)
        colour = kColourBlack;
    else if (errorClass == 3 || errorClass == 4)
        colour = kColourRed;
    // A user error number takes precedence and the source and cause are not shown: 010C0000h gives
    // "User Error 12" in black.
    if (userError != 0)
        return "User Error " + GetUserErrorText(userError);
    return Trim(GetErrorSourceText(source)) + " " + Trim(GetErrorCauseText(cause, source));
}

} // namespace plclink
