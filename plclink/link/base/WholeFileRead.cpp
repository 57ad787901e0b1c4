/*
 * Reads a regular file's bytes into a string and reports failure as an empty optional with an
 * error code. An empty file is a success with an empty string, so callers must test the optional
 * and not the text. ReadFailureText words the code for a message.
 */
#include "plclink/link/base/WholeFileRead.h"

#include "plclink/link/base/FilePaths.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plclink {

namespace {

// errno holds only until another call changes it, so this has to run directly after the failed
// call.
std::error_code lastSystemError() { return {errno, std::system_category()}; }

} // namespace

std::optional<std::string> ReadFileWhole(const std::string& path)
{
    std::error_code ignored;
    return ReadFileWhole(path, ignored);
}

std::optional<std::string> ReadFileWhole(const std::string& path, std::error_code& error)
{
    error.clear();
    if (path.empty()) {
        error = std::make_error_code(std::errc::no_such_file_or_directory);
        return std::nullopt;
    }
    // The name's own reason first (a loop of links is no missing file), then what is no regular file.
    const std::string file = ResolvePath(path).string();
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) {
        error = lastSystemError();
        return std::nullopt;
    }
    // Tested before opening, because opening a named pipe for reading can block until a writer
    // appears.
    if (!S_ISREG(status.st_mode)) {
        error = std::make_error_code(std::errc::invalid_argument);
        return std::nullopt;
    }
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = lastSystemError();
        return std::nullopt;
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        // A read may return less than the buffer holds, so only 0 marks the end; one interrupted
        // by a signal is repeated.
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            bytes.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            // The error is saved before close, which may overwrite errno.
            error = lastSystemError();
            ::close(fd);
            return std::nullopt;
        }
    }
    ::close(fd);
    return bytes;
}

std::string ReadFailureText(const std::error_code& error)
{
    // invalid_argument is the code ReadFileWhole sets for directories, devices and pipes, and the
    // system's own wording would not say so.
    return error == std::errc::invalid_argument ? std::string("not a regular file") : error.message();
}

} // namespace plclink
