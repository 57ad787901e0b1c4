// Setting changes that the configuration file and the command words share.
#pragma once
#include <cstdint>

namespace plclink {

// "With CRC" checked and "No CRC" unchecked, or the other way round.
void SetWithCrcChecked(bool withCrc);
void SetMenuCheck(const char* entry, bool checked);
bool MenuCheck(const char* entry);
// The RS232 control's settings text: the rate followed by the last six characters of the old text.
void SetRs232Rate(std::int32_t rate);

} // namespace plclink
