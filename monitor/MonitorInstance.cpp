/*
 * Takes the place's lock, then the file's own; the caller must keep the returned object, since its
 * pointers hold them.
 */
#include "monitor/MonitorInstance.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>

namespace monitor {

namespace {

// FNV-1a, 64 bits: the same name for the same file name in every build, unlike std::hash.
std::uint64_t nameHash(std::string_view text)
{
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const char c : text) {
        // Without the cast, bytes above 127 would be sign-extended where char is signed and change
        // the hash.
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
    const std::filesystem::path folder = canonical.parent_path();
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) {
        instance.result = MonitorInstance::Result::LockFailed;
        instance.lockFailure = folder.string() + ": " + std::strerror(errno);
        return instance;
    }
    char name[80];
    // At most 11 + 16 + 1 + 16 + 1 + 16 = 61 characters, so 80 holds the name and its end.
    std::snprintf(name, sizeof name, "JomMonitor-%llx-%llx-%016llx", static_cast<unsigned long long>(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino),
                  static_cast<unsigned long long>(nameHash(canonical.filename().string())));
    instance.place = platform::NamedMutex::tryAcquire(name, &instance.lockFailure);
    if (instance.place) {
        std::string unopened;
        instance.file = platform::NamedMutex::tryAcquireFile(canonical.string(), &unopened);
        // No lock and no reason means another process holds the file: the place is given back, and
        // lockFailure, still empty, makes the result AlreadyRunning. With a reason, the place's
        // lock alone suffices.
        if (!instance.file && unopened.empty())
            instance.place.reset();
    }
    if (!instance.place)
        instance.result = instance.lockFailure.empty() ? MonitorInstance::Result::AlreadyRunning
                                                       : MonitorInstance::Result::LockFailed;
    return instance;
}

} // namespace monitor
