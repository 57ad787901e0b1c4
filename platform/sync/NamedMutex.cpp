#include "platform/sync/NamedMutex.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::string NamedMutex::runtimeDirectory()
{
    if (const char* dir = std::getenv("XDG_RUNTIME_DIR"); dir && *dir)
        return dir;
    std::string dir = "/tmp/runtime-" + std::to_string(::getuid());
    ::mkdir(dir.c_str(), 0700);
    return dir;
}

std::string NamedMutex::lockFilePath(const std::string& name)
{
    std::string file = name;
    for (char& c : file)
        if (c == '/')
            c = '_'; // a mutex name is one file name, never a path
    return runtimeDirectory() + "/" + file + ".lock";
}

std::unique_ptr<NamedMutex> NamedMutex::tryAcquire(const std::string& name, std::string* failure)
{
    return lock(lockFilePath(name), O_RDWR | O_CREAT, failure);
}

std::unique_ptr<NamedMutex> NamedMutex::tryAcquireFile(const std::string& file, std::string* failure)
{
    // Never waits for a writer, as the open of a FIFO would.
    return lock(file, O_RDONLY | O_NONBLOCK, failure);
}

std::unique_ptr<NamedMutex> NamedMutex::lock(std::string path, int openFlags, std::string* failure)
{
    if (failure)
        failure->clear();
    // Only a lock that another process holds means another instance; anything else is told.
    const auto failed = [&](int error) {
        if (failure)
            *failure = error == EWOULDBLOCK ? std::string() : path + ": " + std::strerror(error);
        return nullptr;
    };
    const int fd = ::open(path.c_str(), openFlags | O_CLOEXEC, 0600);
    if (fd < 0)
        return failed(errno);
    int rc;
    do
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int error = errno;
        ::close(fd);
        return failed(error);
    }
    return std::unique_ptr<NamedMutex>(new NamedMutex(fd, std::move(path)));
}

NamedMutex::~NamedMutex()
{
    // The file stays: removing it would race with a process that has just opened it.
    ::close(m_fd);
}

} // namespace platform
