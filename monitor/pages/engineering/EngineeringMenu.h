// The engineering menu apart from its widgets: the controller-mode buttons with their data-model
// files and commands, and the texts of the panel's and the controller's mode.
#pragma once

#include "monitor/core/link/ControllerCommand.h"
#include "monitor/core/settings/MonitorPaths.h"
#include "monitor/core/settings/PagePasswords.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qel {
class TQelManager;
}

namespace monitor {

// The parameter that reports the controller's mode: 0 test, 1 KR-3, 2 KR-4, 3 KR-8.
inline constexpr std::uint32_t kControllerModeObject = 91;

struct ModeButton {
    const char* name;      // component name
    const char* text;      // UTF-8 caption
    const char* modelFile; // the data-model file's name
    bool inModelFolder;    // below the base's "ini" folder, else at the base itself
    ControllerCommand command;
    const char* panelMode; // UTF-8, shown while the panel runs with modelFile
};

// From the left: the test mode, then the three injector heads.
const std::array<ModeButton, 4>& modeButtons();

// The pages the menu opens below itself (UTF-8 captions), from the left.
const std::array<const char*, 3>& engineeringPages();

// The password that guards the page of this caption wherever it is opened from: the menu's own
// for "Система" and "Инженерные настройки", the engineering password for the pages below the
// engineering menu, none for the others.
std::optional<PagePassword> passwordGuarding(std::string_view caption);

// The data-model file of the mode, below the base directory: what its button needs to exist and
// what it writes to the operator settings file.
std::string modeModelPath(const MonitorPaths& paths, const ModeButton& mode);
// The injector heads' buttons need their file; the test mode's is always there.
bool modeAvailable(const MonitorPaths& paths, const ModeButton& mode);

// The panel's mode from the operator settings file's data-model path: "?" without one, the
// mode whose file name matches exactly, else empty.
std::string panelModeText(const platform::IniFile& settings);
// The controller's mode as parameter 91 reports it now.
std::string controllerModeText(const qel::TQelManager& model);

} // namespace monitor
