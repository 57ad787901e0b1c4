// The state of the main window's menu entries and of the tool tips that the link core sets; the
// windows show it (frmMain, frmListing) and report the check marks the user toggles back into it.
#pragma once
#include <functional>
#include <map>
#include <string>

namespace plclink {

struct MenuEntryState {
    bool checked = false;
    bool visible = true;
};

class MenuModel {
public:
    // An entry not set yet reads unchecked and visible.
    MenuEntryState entry(const std::string& name) const;
    void setChecked(const std::string& name, bool checked);
    void setVisible(const std::string& name, bool visible);
    bool checked(const std::string& name) const { return entry(name).checked; }
    bool visible(const std::string& name) const { return entry(name).visible; }

    // Tool tips by control name; empty when none.
    std::string toolTip(const std::string& control) const;
    void setToolTip(const std::string& control, const std::string& text);

    const std::map<std::string, MenuEntryState>& entries() const { return m_entries; }
    const std::map<std::string, std::string>& toolTips() const { return m_toolTips; }

    // Called after every change (the windows refresh what they show).
    void setOnChanged(std::function<void()> handler) { m_onChanged = std::move(handler); }

    void clear();

private:
    void changed();

    std::map<std::string, MenuEntryState> m_entries;
    std::map<std::string, std::string> m_toolTips;
    std::function<void()> m_onChanged;
};

// The model of PlcLink's main window.
MenuModel& MainMenu();

} // namespace plclink
