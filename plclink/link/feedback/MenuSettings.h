// Settings that a menu entry's check mark shows. The value lives in its layer's state and the mark
// follows it, so a setting reads the same with a window and without one.
#pragma once

namespace plclink {

// The mark of the main window's entry; nothing without a window.
void ShowMenuCheck(const char* entry, bool checked);
// The setting first, then its entry's mark.
void SetMenuSetting(bool& setting, const char* entry, bool value);
void ToggleMenuSetting(bool& setting, const char* entry);

} // namespace plclink
