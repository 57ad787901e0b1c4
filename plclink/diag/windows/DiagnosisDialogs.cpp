/*
 * Wraps two dialogs so that cancelling returns no value, which callers can tell apart from an
 * empty answer.
 */
#include "plclink/diag/windows/DiagnosisDialogs.h"

#include "plclink/image/ImageState.h"
#include "plclink/window/FileDialog.h"

#include <QInputDialog>

namespace plclink::diag {

std::optional<std::string> ChooseOtherFile(QWidget* owner, const std::string& filter, const std::string& extension)
{
    // ShowFileDialog hands its choice back through gCurrentFile. The old value is therefore saved
    // first and put back after the choice is copied out, on cancelling too.
    const std::string current = gCurrentFile;
    const bool chosen = ShowFileDialog(owner, filter, extension, FileDialogMode::Open);
    const std::string file = gCurrentFile;
    gCurrentFile = current;
    return chosen ? std::optional(file) : std::nullopt;
}

std::optional<std::string> AskText(QWidget* owner, const std::string& prompt, const std::string& title,
                                   const std::string& preset)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(owner, QString::fromStdString(title), QString::fromStdString(prompt),
                                                 QLineEdit::Normal, QString::fromStdString(preset), &ok);
    return ok ? std::optional(answer.toStdString()) : std::nullopt;
}

} // namespace plclink::diag
