/*
 * Derives a four-digit code from year and month; the current date comes from the system clock in
 * UTC.
 */
#include "plclink/diag/controller/ServiceCode.h"

#include <chrono>

namespace plclink {

std::string ServiceCodeFor(int year, int month)
{
    // Mixes the two so that neighbouring months give unrelated codes.
    const int code = ((year % 100) * 12 + month) * 7919 % 10000;
    // Year 24 and month 5 give 293 * 7919 = 2320267, hence 267, which is padded to "0267".
    std::string digits = std::to_string(code);
    return std::string(4 - digits.size(), '0') + digits;
}

std::string GetServiceCode()
{
    const auto today =
        std::chrono::year_month_day(std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()));
    return ServiceCodeFor(static_cast<int>(today.year()) % 100, static_cast<int>(static_cast<unsigned>(today.month())));
}

} // namespace plclink
