#include "plclink/link/base/WholeFileWrite.h"

#include "platform/files/FileBeside.h"
#include "plclink/link/base/FilePaths.h"

#include <cerrno>
#include <filesystem>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace plclink {

namespace {

// As many links as the system follows in one path before it gives up.
constexpr int kMostLinks = 40;

std::error_code systemError(int code) { return {code != 0 ? code : EIO, std::generic_category()}; }
std::error_code lastSystemError() { return systemError(errno); }

// The file that a write to the path replaces: the end of its chain of symbolic links (which may not
// exist yet, as a write through a dangling link creates its target); none for a chain that loops.
std::optional<fs::path> fileBehindLinks(fs::path path)
{
    std::error_code error;
    for (int hops = 0; hops <= kMostLinks; ++hops) {
        if (!fs::is_symlink(path, error))
            return path;
        const fs::path target = fs::read_symlink(path, error);
        if (error)
            return std::nullopt;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return std::nullopt;
}

fs::path folderOf(const fs::path& file) { return file.parent_path().empty() ? fs::path(".") : file.parent_path(); }

// The file a write replaces and what keeps the write from succeeding there; `old` holds the status of
// a file that is replaced.
struct WritePlace {
    fs::path target;
    std::optional<struct stat> old;
    std::error_code obstacle;
};

WritePlace placeOf(const std::string& path)
{
    WritePlace place;
    const std::optional<fs::path> target = fileBehindLinks(ResolvePath(path));
    if (!target) {
        place.obstacle = std::make_error_code(std::errc::too_many_symbolic_link_levels);
        return place;
    }
    place.target = *target;
    struct stat status {};
    if (::stat(target->c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode))
            place.obstacle = std::make_error_code(std::errc::is_a_directory);
        else if (!S_ISREG(status.st_mode))
            place.obstacle = std::make_error_code(std::errc::operation_not_supported);
        place.old = status;
        return place;
    }
    // A name too long, or a path through a file, is told by the file's own lookup.
    if (errno != ENOENT) {
        place.obstacle = lastSystemError();
        return place;
    }
    const fs::path folder = folderOf(*target);
    struct stat folderStatus {};
    if (::stat(folder.c_str(), &folderStatus) != 0)
        place.obstacle = lastSystemError();
    else if (!S_ISDIR(folderStatus.st_mode))
        place.obstacle = std::make_error_code(std::errc::not_a_directory);
    return place;
}

// The new file goes into the target's folder, so that folder must take a new name.
std::error_code folderObstacle(const fs::path& target)
{
    if (::access(folderOf(target).c_str(), W_OK | X_OK) != 0)
        return lastSystemError();
    return {};
}

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

std::error_code FileWriteObstacle(const std::string& path)
{
    const WritePlace place = placeOf(path);
    return place.obstacle ? place.obstacle : folderObstacle(place.target);
}

bool WriteFileWhole(const std::string& path, std::string_view bytes)
{
    std::error_code ignored;
    return WriteFileWhole(path, bytes, ignored);
}

bool WriteFileWhole(const std::string& path, std::string_view bytes, std::error_code& error)
{
    const WritePlace place = placeOf(path);
    error = place.obstacle;
    if (error)
        return false;
    fs::path made;
    const int fd = platform::CreateFileBeside(place.target, made, 0666);
    if (fd < 0) {
        error = lastSystemError();
        return false;
    }
    // On disk before it takes the file's place, so that a crash leaves the old file or the new one.
    bool written =
        writeAll(fd, bytes) && (!place.old || ::fchmod(fd, place.old->st_mode & 07777) == 0) && ::fsync(fd) == 0;
    int reason = written ? 0 : errno;
    if (::close(fd) != 0 && written) {
        written = false;
        reason = errno;
    }
    if (written && ::rename(made.c_str(), place.target.c_str()) != 0) {
        written = false;
        reason = errno;
    }
    if (!written) {
        ::unlink(made.c_str());
        error = systemError(reason);
    }
    return written;
}

} // namespace plclink
