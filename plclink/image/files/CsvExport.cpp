/*
 * Builds declaration text for a controller's programming system from the lines of a CSV data file.
 * The first block line supplies the pointer address, and the lines after it become structure
 * members until one fails. The running address is followed along the way, so that padding bytes
 * can be declared where a word would land on an odd address. The text is completed and written
 * even after a faulty line, and the error travels beside it to the result.
 */
#include "plclink/image/files/CsvExport.h"

#include "plclink/image/ImageState.h"
#include "plclink/image/files/CsvValues.h"
#include "plclink/image/files/H86Lines.h"
#include "plclink/link/base/AnsiTextFile.h"
#include "plclink/link/base/FilePaths.h"
#include "plclink/link/base/HexText.h"
#include "plclink/link/base/TextHelpers.h"

namespace plclink {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

const char* exampleValue(CsvType type)
{
    switch (type) {
    case CsvType::Bool: return "TRUE";
    case CsvType::Time: return "T#1s";
    case CsvType::Real: return "3.14";
    case CsvType::String: return "'Hello'";
    default: return "5";
    }
}

// Takes the fourth field without its blanks. An empty name becomes "n" plus the line count, and
// names beginning with RESERVE in upper or lower case get the count as a suffix, so repeated
// fillers stay distinct: "Reserve" at count 12 becomes "Reserve_12".
std::string memberName(const std::vector<std::string>& fields, std::size_t lineCount)
{
    std::string name = fields.size() > 3 ? fields[3] : std::string();
    std::erase(name, ' ');
    const std::string n = std::to_string(lineCount);
    if (name.empty())
        return "n" + n;
    if (UpperCase(name.substr(0, 7)) == "RESERVE")
        return name + "_" + n;
    return name;
}

class ExportWriter {
public:
    void line(std::string_view text) { m_text.append(text).append(kLineEnd); }
    std::string take() { return std::move(m_text); }

private:
    std::string m_text;
};

// The block line that the members follow, with the hex digits of its address.
struct BlockStart {
    std::string addressText;      // empty without a block line
    std::size_t next = 0;         // the index of the line after it
    // The members' numbering continues from this count, so generated names also reflect the lines
    // ahead of the block.
    std::size_t linesCounted = 0; // the lines not empty up to it, itself among them
};

// The structure's members, each with the padding byte before it that a word at an odd address needs.
struct Members {
    std::vector<std::string> declarations;
    std::string firstName;
    std::optional<CsvType> lastType;
    std::optional<ImageFileError> error; // the data line that ends them early
};

// Without a block line the search runs to the end, leaves the address empty and next at
// lines.size(), and so no members follow.
BlockStart findBlockStart(const std::vector<std::string_view>& lines, const std::string& separator)
{
    BlockStart start;
    for (; start.next < lines.size(); ++start.next) {
        if (lines[start.next].empty())
            continue;
        ++start.linesCounted;
        if (std::optional<std::string> rest = CsvBlockRest(lines[start.next])) {
            // Trailing separators, as in an address followed by empty columns, would otherwise end
            // up in the pointer's address. Each character of the separator is removed wherever it
            // occurs.
            std::erase_if(*rest, [&](char c) { return separator.find(c) != std::string::npos; });
            start.addressText = *rest;
            ++start.next;
            break;
        }
    }
    return start;
}

// Fields are used by position: the second holds the value, the third the type and the optional
// fourth the name. Members declared before a faulty line are kept.
Members declareMembers(const std::vector<std::string_view>& lines, const BlockStart& start,
                       const std::string& separator)
{
    Members members;
    std::string digits = start.addressText;
    Address running = HexToDWord(digits); // only its parity counts
    std::size_t lineCount = start.linesCounted;
    for (std::size_t index = start.next; index < lines.size(); ++index) {
        const std::string_view line = lines[index];
        if (line.empty())
            continue;
        ++lineCount;
        // The index starts at 0 and includes empty lines, so this is the line's number in the
        // file, unlike lineCount, which skips them.
        const std::size_t lineNumber = index + 1;
        const std::vector<std::string> fields = SplitCsvFields(line, separator);
        if (fields.size() < 3) {
            members.error = ImageFileError{ImageFileError::Kind::MissingFields, lineNumber};
            break;
        }
        const std::optional<CsvType> type = CsvTypeOfWord(UpperCase(fields[2]));
        if (!type) {
            members.error = ImageFileError{ImageFileError::Kind::UnknownType, lineNumber};
            break;
        }
        std::string typeText = UpperCase(fields[2]);
        const bool oddAddress = (running & 1u) != 0;
        switch (*type) {
        case CsvType::Bool:
        case CsvType::Byte: running += 1; break;
        case CsvType::String:
            // The declared length is that of the value text, while the storage has one more byte
            // for the closing zero: a value of three characters gives STRING[3] and moves the
            // address by 4.
            typeText = "STRING[" + std::to_string(CharCount(fields[1])) + "]";
            running += static_cast<Address>(CharCount(fields[1]) + 1);
            break;
        default: {
            // Words and double words of this programming system start at even addresses.
            if (oddAddress) {
                members.declarations.push_back("  align_" + std::to_string(lineCount) + " : BYTE;");
                running += 1;
            }
            // WORD and INT take two bytes; the types left here, DWORD, DINT, TIME and REAL, take
            // four.
            running += *type == CsvType::Word || *type == CsvType::Int ? 2u : 4u;
        }
        }
        const std::string member = memberName(fields, lineCount);
        members.declarations.push_back("  " + member + " : " + typeText + ";");
        if (!members.lastType)
            members.firstName = member;
        members.lastType = type;
    }
    return members;
}

// The frame around the members is fixed. The name recurs in the type, the variable, the list and
// the closing object comments, which have to agree with one another.
std::string exportText(const std::string& name, const std::string& addressText, const Members& members)
{
    ExportWriter out;
    out.line("(* @PATH := '' *)");
    out.line("TYPE typeCSV_" + name + ":");
    out.line("STRUCT");
    for (const std::string& declaration : members.declarations)
        out.line(declaration);
    out.line("END_STRUCT");
    out.line("END_TYPE");
    out.line("");
    out.line("(* @END_DECLARATION := '0' *)");
    out.line("");
    out.line("(* @GLOBAL_VARIABLE_LIST := 'CSV_" + name + "' *)");
    out.line("(* @PATH := '' *)");
    out.line("(* @SYMFILEFLAGS := '2048' *)");
    out.line("VAR_GLOBAL");
    out.line("  CSV_" + name + " : POINTER TO typeCSV_" + name + " := 16#" + addressText + ";");
    out.line("(* Example: CSV_" + name + "^." + members.firstName +
             " := " + (members.lastType ? exampleValue(*members.lastType) : "") + "; *)");
    out.line("END_VAR");
    out.line("");
    out.line("(* @OBJECT_END := 'CSV_" + name + "' *)");
    out.line("(* @CONNECTIONS := 'CSV_" + name + "' *)");
    out.line("FILENAME : ''");
    out.line("FILETIME : 0");
    out.line("EXPORT : 0");
    out.line("NUMOFCONNECTIONS : 0");
    out.line("*)");
    return out.take();
}

} // namespace

// In three steps: where the block begins, its members, the text that declares them.
CsvExport CsvExportText(std::string_view csv, const std::string& name, const std::string& separator)
{
    const std::vector<std::string_view> lines = SplitLines(csv);
    const BlockStart start = findBlockStart(lines, separator);
    const Members members = declareMembers(lines, start, separator);
    return {exportText(name, start.addressText, members), members.error};
}

bool WriteCsvExport(const std::string& path)
{
    const std::optional<std::string> csv = ReadAnsiTextFile(path);
    // The last four characters are cut off as the extension without looking at them, so a shorter
    // path has to be refused first.
    if (!csv || path.size() < 4)
        return false;
    const std::string stem = path.substr(0, path.size() - 4);
    const std::string fileName = ExtractFileName(path);
    // The path can be long enough while its file name is not. The size test keeps the subtraction
    // from wrapping, and such a name becomes empty.
    const std::string name = UpperCase(fileName.substr(0, fileName.size() >= 4 ? fileName.size() - 4 : 0));
    const CsvExport exported = CsvExportText(*csv, name, gCsvSeparator);
    const bool written = WriteAnsiTextFile(stem + ".EXP", exported.text);
    // After a faulty line the file exists with the members up to that line, yet the result is
    // false.
    return written && !exported.error;
}

} // namespace plclink
