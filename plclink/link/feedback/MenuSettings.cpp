/*
 * Stores a setting and then marks its menu entry, so the value changes even without a window.
 * Toggling passes the negated value through the same setter.
 */
#include "plclink/link/feedback/MenuSettings.h"

#include "plclink/link/feedback/MainWindowServices.h"

namespace plclink {

void ShowMenuCheck(const char* entry, bool checked)
{
    if (WindowControls* controls = MainControls())
        controls->setMenuChecked(entry, checked);
}

void SetMenuSetting(bool& setting, const char* entry, bool value)
{
    setting = value;
    ShowMenuCheck(entry, value);
}

void ToggleMenuSetting(bool& setting, const char* entry) { SetMenuSetting(setting, entry, !setting); }

} // namespace plclink
