/*
 * Reads CPU time and resident memory from Linux's /proc text files. threadCpuSeconds() lists a
 * process's threads and calls cpuSeconds() for each.
 */
#include "testsupport/ProcessUsage.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

namespace testsupport {

double cpuSeconds(std::int64_t pid, std::int64_t tid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + (tid ? "/task/" + std::to_string(tid) : std::string()) +
                       "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The name in parentheses may itself hold spaces or ')', so the fields are counted from the
    // last ')'.
    const auto close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    // Skipping ") " puts the reading at field 3; fields 14 and 15 are user and system time in
    // clock ticks. At 100 ticks a second, 150 + 50 ticks give 2.0 seconds.
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14)
            utime = std::stoull(field);
        if (i == 15)
            stime = std::stoull(field);
    }
    return double(utime + stime) / double(::sysconf(_SC_CLK_TCK));
}

std::map<std::string, double> threadCpuSeconds(std::int64_t pid)
{
    std::map<std::string, double> byName;
    const std::string taskDir = "/proc/" + std::to_string(pid) + "/task";
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator(taskDir, ec)) {
        std::ifstream commFile(task.path() / "comm");
        std::string comm;
        std::getline(commFile, comm);
        // Threads that share a name are added together.
        byName[comm] += cpuSeconds(pid, std::stoll(task.path().filename().string()));
    }
    return byName;
}

std::uint64_t residentKiB(std::int64_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    // stoull skips the blanks after the label and stops before the unit.
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:"))
            return std::stoull(line.substr(6));
    return 0;
}

} // namespace testsupport
