// What a process under test uses, read from /proc: CPU time and resident memory (for benchmarks).
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace testsupport {

// User plus system time of a process (or of one of its threads), in seconds; 0 when unreadable.
double cpuSeconds(std::int64_t pid, std::int64_t tid = 0);
// CPU seconds of a process's threads by thread name.
std::map<std::string, double> threadCpuSeconds(std::int64_t pid);
// The process's resident memory in KiB (VmRSS); 0 when it cannot be read.
std::uint64_t residentKiB(std::int64_t pid);

} // namespace testsupport
