// The settings dialogs reached from the main window's menu entries.
#pragma once

class frmMain;

namespace plclink::app {

// Connects the entries that open a settings dialog: Memory Settings, and the two bootstrap modes,
// which show the loader files when they are switched on.
void ConnectSettingsMenus(frmMain& window);

} // namespace plclink::app
