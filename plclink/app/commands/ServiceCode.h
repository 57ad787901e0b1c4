// The monthly code that switches the service mode on (/STATISTIC).
#pragma once
#include <string>

namespace plclink {

// Four decimal digits from the two-digit year and the month.
std::string ServiceCodeFor(int year, int month);
// The code of today's date.
std::string GetServiceCode();

} // namespace plclink
