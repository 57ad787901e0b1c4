/*
 * Sorts a settings file's lines by whether they carry a setting's key, and builds the text of a
 * rewrite. Lines without a key become a fault when no line has one, a numbered note, or passengers
 * merged into the newly written lines. Nothing here opens a file: callers hand over the lines with
 * their keys already found.
 */
#include "plclink/app/commands/ConfigFileLines.h"

#include "plclink/link/base/TextHelpers.h"

#include <cstddef>

namespace plclink {

namespace {

constexpr char kLineEnd[] = "\r\n";

bool blank(const std::string& text) { return TrimBlanksAndTabs(text).empty(); }

} // namespace

std::optional<std::string> NoSettingFault(const std::string& path, const std::vector<ConfigLine>& lines)
{
    bool text = false;
    for (const ConfigLine& line : lines) {
        if (!line.key.empty())
            return std::nullopt;
        text = text || !blank(line.text);
    }
    if (!text)
        return std::nullopt;
    return "Settings file " + path +
           " cannot be read: none of its lines is a setting (no settings file, or text neither UTF-8 nor "
           "Windows-1252); it is kept as it stands";
}

std::vector<std::string> UnknownLineNotes(const std::string& path, const std::vector<ConfigLine>& lines)
{
    std::vector<std::string> notes;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].key.empty() && !blank(lines[i].text))
            notes.push_back("Settings file " + path + ", line " + std::to_string(i + 1) +
                            ": no setting of this version, kept as it stands: " + ControlBytesShown(lines[i].text));
    return notes;
}

std::string WithUnknownLinesKept(const std::vector<ConfigLine>& old, const std::vector<ConfigLine>& written)
{
    // kept[0] goes before the first written line, kept[i + 1] behind written line i.
    std::vector<std::string> kept(written.size() + 1);
    // An old key that is no longer written leaves `place` where it was. Example: old lines A, x, B
    // and written lines B, A put x into kept[2], behind A.
    std::size_t place = 0;
    for (const ConfigLine& line : old) {
        if (line.key.empty()) {
            kept[place] += line.text + kLineEnd;
            continue;
        }
        for (std::size_t i = 0; i < written.size(); ++i)
            if (written[i].key == line.key) {
                place = i + 1;
                break;
            }
    }
    std::string text = kept[0];
    for (std::size_t i = 0; i < written.size(); ++i)
        text += written[i].text + kLineEnd + kept[i + 1];
    return text;
}

} // namespace plclink
