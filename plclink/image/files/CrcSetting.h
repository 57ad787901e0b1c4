// The "With CRC" setting (gWithCrc), which the loading, the transfers and the verify obey, and its marks.
#pragma once

namespace plclink {

// The setting, then the marks of "With CRC" and "No CRC".
void SetWithCrc(bool withCrc);

} // namespace plclink
