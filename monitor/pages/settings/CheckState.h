// What a check box of the settings pages shows: ticked, empty, or that what it shows is not known
// (no value to show, as while the link is down), which an empty box would show as "off".
#pragma once

namespace monitor {

enum class CheckState { Empty, Ticked, Unknown };

} // namespace monitor
