// An INI file as a whole: whether it can be read, and what the program ships as operator settings.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace monitor {

// Why the file at path cannot be read as an INI text (it cannot be opened, or it holds bytes no
// text holds); none when it can, or when there is no file, which the first start makes.
std::optional<std::string> unreadableSettings(const std::string& path);

// Why the INI file at path cannot be read as one: no path, missing, a folder, cannot be opened
// (with the system's reason), not text, or empty; none when it can.
std::optional<std::string> iniFileFault(const std::string& path);
inline constexpr std::string_view kEmptyIniFile = "файл пуст";

// The operator settings the program ships with (config/JomMonitor.cfg, Windows-1251): the first
// choice of the main page's boxes and of the charts.
std::string_view shippedOperatorSettings();

} // namespace monitor
