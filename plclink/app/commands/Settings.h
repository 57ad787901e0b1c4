// Setting changes that the configuration file and the command words share.
#pragma once
#include <cstdint>
#include <string>

namespace plclink {

// The text upper-cased the way the configuration reader and the command words compare it: ASCII
// and the accented Latin letters of Windows-1252; everything else unchanged.
std::string UpperCaseText(const std::string& text);

// The RS232 control's settings text: the rate followed by the last six characters of the old text.
void SetRs232Rate(std::int32_t rate);

} // namespace plclink
