#include "plclink/dialogs/SettingsDialogs.h"

#include "plclink/dialogs/frmFiOp.h"
#include "plclink/dialogs/frmMemorySettings.h"
#include "plclink/dialogs/frmPass.h"
#include "plclink/dialogs/frmProt.h"
#include "plclink/dialogs/frmSer.h"
#include "plclink/dialogs/rules/BootCommand.h"
#include "plclink/window/WindowPlacement.h"

#include <QPointer>

namespace plclink {

namespace {

// Each opening is a new dialog over the main window that is deleted when it closes. It takes the
// keyboard itself, so its keys (Escape, Enter) work also where no window manager hands it the focus.
template <typename Dialog>
Dialog* showModeless(QWidget* owner, bool onScreen)
{
    auto* dialog = new Dialog(owner);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->adjustSize();
    if (onScreen)
        CentreOnScreen(*dialog);
    else
        CentreOnOwner(*dialog, owner);
    dialog->show();
    dialog->activateWindow();
    return dialog;
}

} // namespace

void ShowPasswordDialog(QWidget* owner) { showModeless<frmPass>(owner, false); }
void ShowRs232Dialog(QWidget* owner) { showModeless<frmSer>(owner, true); }
void ShowUsbDialog(QWidget* owner) { showModeless<frmUSB>(owner, false); }
void ShowMemorySettingsDialog(QWidget* owner) { showModeless<frmMemorySettings>(owner, false); }
void ShowFileOptionsDialog(QWidget* owner) { showModeless<frmFiOp>(owner, false); }
void ShowBootstrapFilesDialog(QWidget* owner) { showModeless<frmProt>(owner, true); }

void RunBootCommand(QWidget* owner, const std::string& cmd)
{
    QPointer<frmBoot> shown;
    WorkBootCmd(cmd, [&] { shown = showModeless<frmBoot>(owner, false); });
    if (shown)
        shown->close();
}

} // namespace plclink
