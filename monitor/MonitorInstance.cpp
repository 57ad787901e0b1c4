#include "monitor/MonitorInstance.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string_view>

namespace monitor {

namespace {

// FNV-1a, 64 bits: the same name for the same path in every build, unlike std::hash.
std::uint64_t pathHash(std::string_view text)
{
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3u;
    }
    return hash;
}

} // namespace

MonitorInstance takeMonitorInstance(const std::string& programIni)
{
    MonitorInstance instance;
    std::error_code ec;
    const std::filesystem::path canonical = std::filesystem::canonical(programIni, ec);
    if (ec)
        return instance;
    char name[32];
    std::snprintf(name, sizeof name, "JomMonitor-%016llx",
                  static_cast<unsigned long long>(pathHash(canonical.string())));
    instance.mutex = platform::NamedMutex::tryAcquire(name, &instance.lockFailure);
    if (!instance.mutex)
        instance.result = instance.lockFailure.empty() ? MonitorInstance::Result::AlreadyRunning
                                                       : MonitorInstance::Result::LockFailed;
    return instance;
}

} // namespace monitor
