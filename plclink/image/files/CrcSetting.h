// The "With CRC" setting, which the loading, the transfers and the verify obey.
#pragma once

namespace plclink {

bool WithCrcChecked();
// The setting, then the marks of "With CRC" and "No CRC".
void SetWithCrc(bool withCrc);

} // namespace plclink
