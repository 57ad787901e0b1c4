// The main window's hooks to its settings dialogs: one call per menu entry. Each dialog starts
// from the shared state and is shown without blocking the main window, except the boot command,
// which runs until it is cancelled.
#pragma once
#include <string>

class QWidget;

namespace plclink {

void ShowPasswordDialog(QWidget* owner);
void ShowRs232Dialog(QWidget* owner);
void ShowUsbDialog(QWidget* owner);
void ShowMemorySettingsDialog(QWidget* owner);
void ShowFileOptionsDialog(QWidget* owner);
void ShowBootstrapFilesDialog(QWidget* owner);
// Sends the boot command ("clr", "stp" or "run") with "BootCmd" shown; the caller holds gBusy.
void RunBootCommand(QWidget* owner, const std::string& cmd);

} // namespace plclink
