// The code that "/STATISTIC" must carry to switch on the service mode: four digits from the current
// year and month. It changes once a month and anyone can work it out; it keeps the service
// functions out of the way, it does not protect them.
#pragma once
#include <string>

namespace plclink {

// The code for a two-digit year (0-99) and a month (1-12).
std::string ServiceCodeFor(int year, int month);
// The code of today's date.
std::string GetServiceCode();

} // namespace plclink
