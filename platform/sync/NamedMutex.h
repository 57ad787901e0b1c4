// A named lock that one process at a time can hold, as an advisory lock (flock) on a file in the
// runtime directory. The kernel drops the lock when the holder ends, so a crash leaves none behind.
#pragma once

#include <memory>
#include <string>

namespace platform {

class NamedMutex {
public:
    // The lock when no other process holds it; null when one does, or when the lock file cannot be
    // made or locked, which `failure` then tells (the path and the system's reason; else empty).
    static std::unique_ptr<NamedMutex> tryAcquire(const std::string& name, std::string* failure = nullptr);
    // The same lock on an existing file itself, so on the file whatever its name: a hard link or a
    // mount of it finds the lock taken. While held it keeps that file from being freed.
    static std::unique_ptr<NamedMutex> tryAcquireFile(const std::string& file, std::string* failure = nullptr);
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    const std::string& filePath() const { return m_path; }

    // $XDG_RUNTIME_DIR when set, otherwise a per-user folder under /tmp.
    static std::string runtimeDirectory();
    static std::string lockFilePath(const std::string& name);

private:
    NamedMutex(int fd, std::string path) : m_fd(fd), m_path(std::move(path)) {}
    static std::unique_ptr<NamedMutex> lock(std::string path, int openFlags, std::string* failure);
    int m_fd;
    std::string m_path;
};

} // namespace platform
