// The "With CRC" mark of the main window, which the loading, the transfers and the verify obey.
#pragma once

namespace plclink {

// True without a window: the safe setting.
bool WithCrcChecked();

} // namespace plclink
