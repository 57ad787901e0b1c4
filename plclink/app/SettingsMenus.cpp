/*
 * Connects menu entries of the main window to their settings dialogs, with one shared busy check
 * in front of them.
 */
#include "plclink/app/SettingsMenus.h"

#include "plclink/app/frmMain.h"
#include "plclink/dialogs/SettingsDialogs.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/feedback/ControlNames.h"

#include <QAction>

namespace plclink::app {

namespace {

// checked: the entry's check mark after the click.
void onEntry(frmMain& window, const char* entry, void (*open)(frmMain&, bool checked))
{
    // gBusy is read at the click, not when connecting. Passing the window as context ends the
    // connection when the window is destroyed.
    QObject::connect(window.menuEntry(entry), &QAction::triggered, &window, [&window, open](bool checked) {
        if (!gBusy)
            open(window, checked);
    });
}

} // namespace

void ConnectSettingsMenus(frmMain& window)
{
    onEntry(window, controls::mnuMemorySettings, [](frmMain& w, bool) { ShowMemorySettingsDialog(&w); });
    for (const char* mode : {controls::mnuBootstrap, controls::mnuBootstrapAuto})
        onEntry(window, mode, [](frmMain& w, bool switchedOn) {
            if (switchedOn)
                ShowBootstrapFilesDialog(&w);
        });
}

} // namespace plclink::app
