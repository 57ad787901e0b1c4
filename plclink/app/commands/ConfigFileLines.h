// The lines of a settings file beside its settings: which lines give one, what a file none of whose
// lines does is, and the lines no setting stands for, which a rewrite keeps where they stood.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace plclink {

// A line as it stands in the file, and the key of the setting it gives; no key for a line that gives
// none (a key of a newer version, a misspelt one, a note of the user's, a blank line).
struct ConfigLine {
    std::string text;
    std::string key;
};

// Why a file none of whose lines gives a setting, though some hold text, cannot count as read: it is
// no settings file, or text in an encoding it is not read in (UTF-16); writing the settings over it
// would lose all it holds. Nothing for a file with a setting, and for an empty one.
std::optional<std::string> NoSettingFault(const std::string& path, const std::vector<ConfigLine>& lines);

// One note for each line that gives no setting and is not blank, with its number.
std::vector<std::string> UnknownLineNotes(const std::string& path, const std::vector<ConfigLine>& lines);

// The written lines as the file's text (each ended by CR LF), with the lines of the old file that gave
// no setting put back in place: behind the written line of the setting that stood last before them in
// the old file (of those the writing still holds), in their order; before the first, when none did.
std::string WithUnknownLinesKept(const std::vector<ConfigLine>& old, const std::vector<ConfigLine>& written);

} // namespace plclink
