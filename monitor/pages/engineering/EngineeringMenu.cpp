/*
 * Holds the tables behind the engineering menu and turns them into file paths, mode texts and page
 * passwords. The panel's mode is found by matching the file name in the settings against the same
 * table that the mode buttons use, while the controller's mode is looked up by parameter value.
 */
#include "monitor/pages/engineering/EngineeringMenu.h"

#include "monitor/pages/frame/MainMenu.h"
#include "qel/model/Qelmanager.h"

#include <algorithm>
#include <filesystem>

namespace monitor {

namespace {

// The order matters: TfrmIngMenu pairs these entries by index with its sert, ing10, ing20 and
// ing30 fields, and its button handlers keep references to them.
const std::array<ModeButton, 4> kModeButtons{{
    {"sert", "Тест", "JomMonitor.ini", false, ControllerCommand::ModeTest, "Текущий режим панели: Тест"},
    {"ing10", "Инжектор KR-3", "10.ini", true, ControllerCommand::ModeInjectorKr3,
     "Текущий режим панели: Инжектор KR-3"},
    {"ing20", "Инжектор KR-4 ", "20.ini", true, ControllerCommand::ModeInjectorKr4,
     "Текущий режим панели: Инжектор KR-4"},
    {"ing30", "Инжектор KR-8", "30.ini", true, ControllerCommand::ModeInjectorKr8,
     "Текущий режим панели: Инжектор KR-8"},
}};

// The controller's modes by the value of parameter 91.
constexpr std::array<const char*, 4> kControllerModes{
    "Текущий режим контроллера: Тест",
    "Текущий режим контроллера: Инжектор KR-3",
    "Текущий режим контроллера: Инжектор KR-4",
    "Текущий режим контроллера: Инжектор KR-8",
};

// Serves both as the fallback for a missing path and as the text then shown.
constexpr const char* kUnknownPath = "?";

// The name after the last folder separator of either kind: the path may come from another system.
std::string fileNamePart(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

const std::array<const char*, 3> kEngineeringPages{"Аналоговые входы", "Частотные входы", "Настройка датчика глубины"};

} // namespace

const std::array<const char*, 3>& engineeringPages() { return kEngineeringPages; }

std::optional<PagePassword> passwordGuarding(std::string_view caption)
{
    // The first menu button with this caption settles the answer, so the engineering pages are
    // looked at only when no button matches.
    for (const MenuButton& b : menuButtons())
        if (b.text == caption)
            return b.password;
    if (std::ranges::any_of(kEngineeringPages, [&](const char* page) { return page == caption; }))
        return PagePassword::Engineering;
    return std::nullopt;
}

const std::array<ModeButton, 4>& modeButtons() { return kModeButtons; }

std::string modeModelPath(const MonitorPaths& paths, const ModeButton& mode)
{
    // For ing10 this is the base directory followed by /ini/10.ini, for sert the base directory
    // followed by /JomMonitor.ini.
    return paths.baseDir() + (mode.inModelFolder ? "/ini/" : "/") + mode.modelFile;
}

bool modeAvailable(const MonitorPaths& paths, const ModeButton& mode)
{
    if (!mode.inModelFolder)
        return true;
    std::error_code ec;
    // The overload with an error code does not throw; a path that cannot be examined counts as
    // absent.
    return std::filesystem::exists(modeModelPath(paths, mode), ec);
}

std::string panelModeText(const platform::IniFile& settings)
{
    const std::string path = settings.readString("INI", "PATH", kUnknownPath);
    if (path == kUnknownPath)
        return kUnknownPath;
    // A path ending in \ini\20.ini gives 20.ini and so the KR-4 text; 20.INI matches nothing, as
    // the comparison is case-sensitive.
    const std::string name = fileNamePart(path);
    for (const ModeButton& mode : kModeButtons)
        if (name == mode.modelFile)
            return mode.panelMode;
    return {};
}

std::string controllerModeText(const qel::TQelManager& model)
{
    const qel::TQelParam* mode = model.GetObj(kControllerModeObject);
    if (!mode)
        return "Неизвестный параметр";
    if (!mode->HasValue())
        return "--";
    // Value 2 gives the KR-4 text; 4 and above have no entry and fall through to the last text.
    if (mode->Value < kControllerModes.size())
        return kControllerModes[mode->Value];
    return "Режим контроллера не установлен";
}

} // namespace monitor
