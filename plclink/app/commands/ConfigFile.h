// DOWNLOAD.CFG and the other configuration files of its form: one "/KEY=value" a line, CR LF,
// Windows-1252 on disk; the keys match in any case, and file names keep theirs.
#pragma once
#include <string>

namespace plclink {

// Applies the file's lines in order (the first key a line begins with decides; other lines are
// ignored), then the values kept for after the last line. The caller checks that the file exists.
void ReadConfigFile(const std::string& path);
// Every setting in the writer's order; false when the file cannot be written (the old one stays).
bool WriteConfigFile(const std::string& path);
// The file's text as WriteConfigFile writes it.
std::string ConfigFileText();

} // namespace plclink
