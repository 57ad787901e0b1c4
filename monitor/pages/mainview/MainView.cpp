#include "monitor/pages/mainview/MainView.h"

#include "monitor/core/link/ControllerCommand.h"

#include "platform/ini/IniFile.h"
#include "qel/model/Qelmanager.h"

#include <filesystem>
#include <optional>

namespace monitor {

namespace {

bool validFloat(const qel::TQelObj* obj, float& value)
{
    if (!obj || !obj->HasValue())
        return false;
    value = qel::floatFromBits(obj->Value);
    return true;
}

} // namespace

SpeedArrow speedArrow(const qel::TQelObj* speed)
{
    float v = 0.0f;
    if (!validFloat(speed, v) || v == 0.0f)
        return SpeedArrow::None;
    if (v < 0.0f)
        return SpeedArrow::Up;
    if (v > 0.0f)
        return SpeedArrow::Down;
    return SpeedArrow::None; // not a number
}

bool zeroAllowed(const qel::TQelObj* depth)
{
    float v = 0.0f;
    return validFloat(depth, v) && v <= kZeroDepthLimit;
}

void queueZeroCommand(qel::TQelManager& manager)
{
    queueControllerCommand(manager, ControllerCommand::ZeroLoadAndDepth);
}

void ZeroButton::refresh(bool allowed)
{
    m_allowed = allowed;
    if (allowed && !m_showsNormal) {
        m_showsNormal = true;
        m_look = Look::Normal;
    } else if (!allowed && m_showsNormal) {
        m_showsNormal = false;
        m_look = Look::Unavailable;
    }
}

void ZeroButton::press()
{
    if (m_allowed)
        m_look = Look::Pressed;
}

bool ZeroButton::release()
{
    if (!m_allowed)
        return false;
    m_look = Look::Normal;
    return true;
}

void saveMainView(const std::string& settingsFile, const PanelBindings& bindings)
{
    platform::IniFile ini(settingsFile);
    platform::IniFile::Batch batch(ini);
    ini.eraseSection(kMainViewSection);
    for (const auto& [name, id] : bindings)
        ini.writeInteger(kMainViewSection, name, static_cast<std::int32_t>(id));
}

PanelBindings loadMainView(const std::string& settingsFile, PanelBindings bindings, std::uint32_t lastId,
                           qel::IniNotices* notices, std::vector<std::string>* refused)
{
    if (!std::filesystem::exists(settingsFile))
        return bindings;
    const platform::IniFile ini(settingsFile);
    if (!ini.sectionExists(kMainViewSection))
        return bindings;
    qel::IniReading reading(ini, notices);
    for (auto& [name, id] : bindings) {
        const std::optional<std::int32_t> chosen =
            reading.integer(kMainViewSection, name, {0, std::int64_t(lastId)}, static_cast<std::int32_t>(id),
                            "его окно остаётся без параметра и показывает --");
        id = static_cast<std::uint32_t>(chosen.value_or(0));
        if (!chosen && refused)
            refused->push_back(name);
    }
    return bindings;
}

} // namespace monitor
