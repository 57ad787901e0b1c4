// The one place where the user picks a file: the Open or Save dialog, preset from the last choice,
// whose chosen file becomes the current one. File names keep their real case for every file
// operation; upper case is only for display and comparison.
#pragma once
#include "plclink/link/base/LinkState.h"

#include <string>

class QWidget;

namespace plclink {

inline constexpr char kMainFileFilter[] =
    "H86 Files (*.H86)|*.H86|Binary Files (*.BIN)|*.BIN|Excel Files (*.CSV)|*.CSV|Command Files (*.TXT)|*.TXT";
inline constexpr char kMainFileFilterWithBootProjects[] =
    "H86 Files (*.H86)|*.H86|Binary Files (*.BIN)|*.BIN|Bootproject Files (*.PRG)|*.PRG|Excel Files (*.CSV)|*.CSV|"
    "Command Files (*.TXT)|*.TXT";

enum class FileDialogMode { Open = 0, Save = 1 };

// The filter (numbered from 1) that the last chosen file's extension selects; a statistic-log name
// (".LG") selects the first and is forgotten (gDialogFileName emptied).
int FileDialogFilterIndex(ProtocolVariant protocolVariant);
// The name the dialog opens with: the last choice when its extension fits the caller's ("ALL" fits
// every one); with no extension given, the last choice when it is an H86, HEX, BIN or TXT file.
// Empty: the dialog keeps the name it had.
std::string FileDialogPresetName(const std::string& extension);
// The dialog's filter in the toolkit's form: "Text (pattern)" entries joined by ";;", every pattern
// in upper and lower case.
std::string ToolkitFilter(const std::string& filter);
// A name saved under the filter's pattern (its text after "|", as "*.H86") without an extension of its
// own gets the pattern's; "*.*" gives none.
std::string WithFilterExtension(const std::string& name, const std::string& pattern);
// The chosen name becomes gCurrentFile and gDialogFileName; the caption the window then shows.
std::string ChooseFile(const std::string& name);

// Shows the dialog modally over the owner; true when a file was chosen, and the owner's window then
// has the caption "DOWNLOAD" + two blanks + the file's title in upper case.
bool ShowFileDialog(QWidget* owner, const std::string& filter, const std::string& extension, FileDialogMode mode);

} // namespace plclink
