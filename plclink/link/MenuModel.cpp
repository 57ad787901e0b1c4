/*
 * Keeps menu entries and tool tips in two maps by name; each change to them ends in changed(),
 * which calls the handler if one is set. Reads use find, so asking for an unknown name adds no
 * entry.
 */
#include "plclink/link/MenuModel.h"

namespace plclink {

MenuEntryState MenuModel::entry(const std::string& name) const
{
    const auto it = m_entries.find(name);
    return it == m_entries.end() ? MenuEntryState{} : it->second;
}

void MenuModel::setChecked(const std::string& name, bool checked)
{
    // A new name gets the defaults first, so checking it leaves it visible.
    m_entries[name].checked = checked;
    changed();
}

void MenuModel::setVisible(const std::string& name, bool visible)
{
    m_entries[name].visible = visible;
    changed();
}

std::string MenuModel::toolTip(const std::string& control) const
{
    const auto it = m_toolTips.find(control);
    return it == m_toolTips.end() ? std::string() : it->second;
}

void MenuModel::setToolTip(const std::string& control, const std::string& text)
{
    m_toolTips[control] = text;
    changed();
}

// The handler stays set and is told of the emptied model.
void MenuModel::clear()
{
    m_entries.clear();
    m_toolTips.clear();
    changed();
}

void MenuModel::changed()
{
    if (m_onChanged)
        m_onChanged();
}

MenuModel& MainMenu()
{
    static MenuModel model;
    return model;
}

} // namespace plclink
