// The "With CRC" setting (gWithCrc), which the loading, the transfers and the verify obey, and its marks.
#pragma once

namespace plclink {

// The setting, then reports the marks of "With CRC" and "No CRC" changed.
void SetWithCrc(bool withCrc);

} // namespace plclink
