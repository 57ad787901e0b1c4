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

} // namespace

CsvExport CsvExportText(std::string_view csv, const std::string& name, const std::string& separator)
{
    ExportWriter out;
    out.line("(* @PATH := '' *)");
    out.line("TYPE typeCSV_" + name + ":");
    out.line("STRUCT");
    std::optional<ImageFileError> error;
    std::size_t lineNumber = 0;
    std::size_t lineCount = 0;
    bool blockOpen = false;
    std::string addressText;
    Address running = 0; // only its parity counts
    std::string firstName;
    std::optional<CsvType> lastType;
    for (const std::string_view line : SplitLines(csv)) {
        ++lineNumber;
        if (line.empty())
            continue;
        ++lineCount;
        const std::string n = std::to_string(lineCount);
        if (!blockOpen) {
            if (std::optional<std::string> rest = CsvBlockRest(line)) {
                std::erase_if(*rest, [&](char c) { return separator.find(c) != std::string::npos; });
                addressText = *rest;
                std::string digits = addressText;
                running = HexToDWord(digits);
                blockOpen = true;
            }
            continue;
        }
        const std::vector<std::string> fields = SplitCsvFields(line, separator);
        if (fields.size() < 3) {
            error = ImageFileError{ImageFileError::Kind::MissingFields, lineNumber};
            break;
        }
        const std::optional<CsvType> type = CsvTypeOfWord(UpperCase(fields[2]));
        if (!type) {
            error = ImageFileError{ImageFileError::Kind::UnknownType, lineNumber};
            break;
        }
        std::string typeText = UpperCase(fields[2]);
        const bool oddAddress = (running & 1u) != 0;
        switch (*type) {
        case CsvType::Bool:
        case CsvType::Byte: running += 1; break;
        case CsvType::String:
            typeText = "STRING[" + std::to_string(CharCount(fields[1])) + "]";
            running += static_cast<Address>(CharCount(fields[1]) + 1);
            break;
        default: {
            // Words and double words of this programming system start at even addresses.
            if (oddAddress) {
                out.line("  align_" + n + " : BYTE;");
                running += 1;
            }
            running += *type == CsvType::Word || *type == CsvType::Int ? 2u : 4u;
        }
        }
        const std::string member = memberName(fields, lineCount);
        out.line("  " + member + " : " + typeText + ";");
        if (!lastType)
            firstName = member;
        lastType = type;
    }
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
    out.line("(* Example: CSV_" + name + "^." + firstName + " := " + (lastType ? exampleValue(*lastType) : "") +
             "; *)");
    out.line("END_VAR");
    out.line("");
    out.line("(* @OBJECT_END := 'CSV_" + name + "' *)");
    out.line("(* @CONNECTIONS := 'CSV_" + name + "' *)");
    out.line("FILENAME : ''");
    out.line("FILETIME : 0");
    out.line("EXPORT : 0");
    out.line("NUMOFCONNECTIONS : 0");
    out.line("*)");
    return {out.take(), error};
}

bool WriteCsvExport(const std::string& path)
{
    const std::optional<std::string> csv = ReadAnsiTextFile(path);
    if (!csv || path.size() < 4)
        return false;
    const std::string stem = path.substr(0, path.size() - 4);
    const std::string fileName = ExtractFileName(path);
    const std::string name = UpperCase(fileName.substr(0, fileName.size() >= 4 ? fileName.size() - 4 : 0));
    const CsvExport exported = CsvExportText(*csv, name, gCsvSeparator);
    const bool written = WriteAnsiTextFile(stem + ".EXP", exported.text);
    return written && !exported.error;
}

} // namespace plclink
