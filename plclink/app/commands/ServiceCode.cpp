/*
 * Computes a four-digit code from a year and month, by default those of the local date.
 */
#include "plclink/app/commands/ServiceCode.h"

#include <ctime>

namespace plclink {

std::string ServiceCodeFor(int year, int month)
{
    // Mixed so that neighbouring months give codes far apart.
    const int yy = year % 100;
    // Year 2000, month 9: 9 * 4513 = 40617, modulo 10000 is 617, padded to "0617".
    const int code = (yy * 7919 + month * 4513 + yy * month * 131) % 10000;
    const std::string digits = std::to_string(code);
    return std::string(4 - digits.size(), '0') + digits;
}

std::string GetServiceCode()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return ServiceCodeFor(local.tm_year + 1900, local.tm_mon + 1);
}

} // namespace plclink
