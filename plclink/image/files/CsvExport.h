// The export file of a CSV data file: a structure type of its values and a global pointer to the block
// address, for the controller's programming system.
#pragma once
#include "plclink/image/files/ImagePatch.h"

#include <optional>
#include <string>
#include <string_view>

namespace plclink {

struct CsvExport {
    std::string text; // whole, closing lines included, also after a failure
    // A data line with fewer than three fields or a type word not in the table.
    std::optional<ImageFileError> error;
};
// `name` is the NAME of the declarations (the file name without folder and extension, upper case).
CsvExport CsvExportText(std::string_view csv, const std::string& name, const std::string& separator);

// Writes the export file beside the CSV file (its last four characters replaced by ".EXP"); false when
// the CSV file cannot be read, the export fails, or the file cannot be written.
bool WriteCsvExport(const std::string& path);

} // namespace plclink
