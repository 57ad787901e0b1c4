#include "plclink/link/base/WholeFileRead.h"

#include "plclink/link/base/FilePaths.h"

#include <cerrno>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

namespace plclink {

namespace {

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
    // The system's reason when there is none to check (a link loop, a folder not to be entered).
    const std::filesystem::file_status status =
        path.empty() ? std::filesystem::file_status(std::filesystem::file_type::not_found)
                     : std::filesystem::status(ResolvePath(path), error);
    if (!std::filesystem::is_regular_file(status)) {
        if (!error)
            error = std::make_error_code(std::filesystem::exists(status) ? std::errc::invalid_argument
                                                                         : std::errc::no_such_file_or_directory);
        return std::nullopt;
    }
    const int fd = ::open(ResolvePath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = lastSystemError();
        return std::nullopt;
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            bytes.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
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
    return error == std::errc::invalid_argument ? std::string("not a regular file") : error.message();
}

} // namespace plclink
