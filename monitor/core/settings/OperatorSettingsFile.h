// The operator settings file as a whole: whether it can be read, and what the program ships in it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace monitor {

// Why the file at path cannot be read as an INI text (it cannot be opened, or it holds bytes no
// text holds); none when it can, or when there is no file, which the first start makes.
std::optional<std::string> unreadableSettings(const std::string& path);

// The operator settings the program ships with (config/JomMonitor.cfg, Windows-1251): the first
// choice of the main page's boxes and of the charts.
std::string_view shippedOperatorSettings();

} // namespace monitor
