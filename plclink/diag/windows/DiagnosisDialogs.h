// The questions the diagnosis windows ask besides their own controls: a file that is not the
// download file, and a line of text.
#pragma once
#include <optional>
#include <string>

class QWidget;

namespace plclink::diag {

// The Open dialog for a file the window keeps for itself: the chosen path, none when cancelled.
// gCurrentFile is left as it was; the dialog opens with gDialogFileName as the caller set it.
std::optional<std::string> ChooseOtherFile(QWidget* owner, const std::string& filter, const std::string& extension);

// The input box: the answer, none when cancelled.
std::optional<std::string> AskText(QWidget* owner, const std::string& prompt, const std::string& title,
                                   const std::string& preset);

} // namespace plclink::diag
