// Setting changes that the configuration file and the command words share.
#pragma once
#include <cstdint>

namespace plclink {

// The RS232 control's settings text: the rate followed by the last six characters of the old text.
void SetRs232Rate(std::int32_t rate);

} // namespace plclink
