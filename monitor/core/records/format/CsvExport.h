// The CSV text of an operation file: Windows-1251, CR LF line ends, every field in double quotes
// and separated by ';'.
#pragma once

#include "monitor/core/records/format/StorageLayout.h"

#include <string>
#include <string_view>

namespace monitor::records {

// The text in double quotes, quotes inside it doubled, and ';' after it unless it ends its line.
std::string CsvField(std::string_view text, bool last);

// The lines in UTF-8, CR LF included. With no channels, the time field ends with ';' like every
// other field but a line's last: the lines of such files have always ended so.
std::string WriteCsvHeader(const ChannelTable& channels);
std::string WriteCsvRow(const ChannelTable& channels, const stc_storage_record& record);

// The operation file's path with the extension ".csv".
std::string CsvPathOf(const std::string& operationPath);

// Writes the CSV next to the operation file, replacing one of that name, with the channels of the
// file's own table; the CSV's path, or empty when the file could not be read or the CSV written.
std::string ExportCsv(const std::string& operationPath);

} // namespace monitor::records
