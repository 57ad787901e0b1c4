// DOWNLOAD.CFG and the other configuration files of its form: one "/KEY=value" a line, CR LF,
// Windows-1252 on disk; the keys match in any case, and file names keep theirs.
#pragma once
#include <string>
#include <vector>

namespace plclink {

// What reading a configuration file found besides its settings.
struct ConfigFileReading {
    // A file that cannot be read, a value the command line would refuse (named with the file, its
    // line and the rule): the file holds what the settings do not, so it is not to be written over.
    std::vector<std::string> faults;
    // Told, and nothing lost: a password this key cannot open, kept as it stands.
    std::vector<std::string> notes;
};

// Applies the file's lines in order (a line applies the key of the setting table it names exactly,
// and its value follows that setting's rule; other lines are ignored), then the values kept for after
// the last line. A line is read as a command file's is: after a byte-order mark, with blanks and tabs
// around its key and its "=" dropped. A refused value is not taken: its setting keeps the value it had.
ConfigFileReading ReadConfigFile(const std::string& path);
// The faults the reading would find, with nothing applied.
std::vector<std::string> ConfigFileFaults(const std::string& path);
// The faults as one text.
std::string JoinedFaults(const std::vector<std::string>& faults, const std::string& separator);
// The same, with the notes told on standard error and the faults in a warning; false after faults.
bool ReadAndTellConfigFile(const std::string& path);
// Every setting in the writer's order; false when the file cannot be written (the old one stays),
// with the system's reason in `reason` when given.
bool WriteConfigFile(const std::string& path, std::string* reason = nullptr);
// The file's text as WriteConfigFile writes it.
std::string ConfigFileText();

} // namespace plclink
