// The user's locale for the program's formatting (the decimal separator of log times among it).
#pragma once

namespace plclink {

// Makes the locale of the environment the program's global C++ locale; one the system does not have
// leaves the classic "C" locale, without a word.
void InstallUserLocale();

} // namespace plclink
