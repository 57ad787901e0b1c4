// The bootstrap-file dialog without its widgets: which names it stores and how "..." presets the
// file dialog.
#pragma once
#include "plclink/lifecycle/ProgramLink.h"
#include <array>
#include <string>

namespace plclink {

inline constexpr char kLoaderFileFilter[] = "Hex files (*.H86)|*.H86";

// Empty, existing as named, or existing in the program folder.
bool IsUsableLoaderFile(const std::string& name);

// The three rows' texts.
using LoaderFileTexts = std::array<std::string, 3>;

LoaderFileTexts OpenLoaderFiles();
// OK: refused while an operation runs (the cancel is requested, nothing stored, false); otherwise each usable
// text as typed into its loader-file variable, and true (the dialog closes).
bool ConfirmLoaderFiles(const LoaderFileTexts& texts);
// Cancel and the close box: refused while an operation runs (the cancel requested, false); the close box
// also clears the cancel request when it may close.
bool CancelLoaderFiles();
bool CloseLoaderFiles();
// The name that "..." puts into its row: the chosen file in upper case.
std::string ChosenLoaderFileText(const std::string& chosen);

} // namespace plclink
