// The command line and command files: how their text becomes queued commands.
#pragma once
#include <string>
#include <vector>

namespace plclink {

// Words of the command line: blanks and tabs separate them, quotation marks mean nothing; once
// there are maxWords words the rest of the line is ignored.
std::vector<std::string> SplitCommandLine(const std::string& commandLine, std::size_t maxWords = 15);

// The first 20 words, upper-cased, into gCommandQueue; /NOVISIBLE, /SHOWCMD and /CF act here and
// are never queued (/CF reads its file in the word's place).
void ParseCommandLine(const std::string& commandLine);

// The file's lines, trimmed of spaces, upper-cased, with "/" in front, into gCommandQueue; empty
// lines skipped, /SHOWCMD acted on. Returns false when the file cannot be read.
bool ReadCommandFile(const std::string& path);

} // namespace plclink
