// The statistic files in the program folder: STATISTIC.TXT as plain lines, STATISTIC.LG scrambled.
// An LG line is padded with blanks to a multiple of 4 characters, then gets two blanks and CR LF;
// each Windows-1252 byte is XORed with the next key of a generator restarted at every file, so
// the same lines always give the same file.
#pragma once
#include "plclink/link/base/ByteArray.h"

#include <optional>
#include <string>
#include <vector>

namespace plclink {

enum StatisticFileOperation : int { kStatisticOpen = 1, kStatisticWriteLine = 2, kStatisticClose = 3 };

// One statistic file at a time: open (text: the path; a file of that name goes), write a line,
// close. The file is put in its place whole at the close; false when that fails, and for a line or
// a close without an open file.
bool WriteStatisticFile(int operation, const std::string& text, bool plain);

// The bytes of an LG file holding the lines.
ByteArray ScrambleStatisticLines(const std::vector<std::string>& lines);

} // namespace plclink
