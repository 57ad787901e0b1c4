#include "platform/files/FileReplacement.h"

#include "platform/files/FileBeside.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

// As many links as the system follows in one path before it gives up.
constexpr int kMostLinks = 40;

std::error_code systemError(int code) { return {code != 0 ? code : EIO, std::generic_category()}; }
std::error_code lastSystemError() { return systemError(errno); }

fs::path folderOf(const fs::path& file) { return file.parent_path().empty() ? fs::path(".") : file.parent_path(); }

bool mayWrite(const fs::path& path, int how) { return ::faccessat(AT_FDCWD, path.c_str(), how, AT_EACCESS) == 0; }

enum class Kept { Owner = 1, Group };

class OwnershipCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "file ownership"; }
    std::string message(int kept) const override
    {
        return static_cast<Kept>(kept) == Kept::Owner
                   ? "it belongs to another user, whom a replacement would take it from"
                   : "its group is not one of this user's, and a replacement would take it from that group";
    }
};

std::error_code ownershipError(Kept kept)
{
    static const OwnershipCategory category;
    return {static_cast<int>(kept), category};
}

bool inGroup(gid_t group)
{
    if (group == ::getegid())
        return true;
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
    const int count = ::getgroups(static_cast<int>(groups.size()), groups.data());
    groups.resize(static_cast<std::size_t>(std::max(count, 0)));
    return std::find(groups.begin(), groups.end(), group) != groups.end();
}

// What keeps an existing file from being replaced by this process.
std::error_code fileObstacle(const fs::path& target, const struct stat& status)
{
    if (S_ISDIR(status.st_mode))
        return std::make_error_code(std::errc::is_a_directory);
    if (!S_ISREG(status.st_mode))
        return std::make_error_code(std::errc::operation_not_supported);
    if (!mayWrite(target, W_OK))
        return lastSystemError();
    if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return std::make_error_code(std::errc::permission_denied);
    // The new file is this user's, of one of this user's groups: only root may give it back to others.
    if (::geteuid() == 0)
        return {};
    if (status.st_uid != ::geteuid())
        return ownershipError(Kept::Owner);
    if (!inGroup(status.st_gid))
        return ownershipError(Kept::Group);
    return {};
}

// The obstacle to replacing the target (no link), with the status of a file that is replaced in `old`.
std::error_code obstacleAt(const fs::path& target, std::optional<struct stat>& old)
{
    struct stat status {};
    if (::stat(target.c_str(), &status) == 0) {
        if (const std::error_code obstacle = fileObstacle(target, status))
            return obstacle;
        old = status;
    } else if (errno != ENOENT) {
        // A name too long, or a path through a file, is told by the file's own lookup.
        return lastSystemError();
    } else {
        struct stat folderStatus {};
        if (::stat(folderOf(target).c_str(), &folderStatus) != 0)
            return lastSystemError();
        if (!S_ISDIR(folderStatus.st_mode))
            return std::make_error_code(std::errc::not_a_directory);
    }
    // The new file goes into the target's folder, so that folder must take a new name.
    if (!mayWrite(folderOf(target), W_OK | X_OK))
        return lastSystemError();
    return {};
}

// The new file takes the owner and the mode of the one it replaces.
int takeOver(int fd, const struct stat& old)
{
    struct stat made {};
    if (::fstat(fd, &made) != 0)
        return errno;
    if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) && ::fchown(fd, old.st_uid, old.st_gid) != 0)
        return errno;
    // After the owner, whose change clears the set-id bits.
    return ::fchmod(fd, old.st_mode & 07777) == 0 ? 0 : errno;
}

// The rename is itself on disk only once its folder is.
void syncFolder(const fs::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

std::error_code OwnerNotKept() { return ownershipError(Kept::Owner); }
std::error_code GroupNotKept() { return ownershipError(Kept::Group); }

std::optional<fs::path> FileBehindLinks(fs::path path)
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

std::error_code ReplacementObstacle(const fs::path& path)
{
    const std::optional<fs::path> target = FileBehindLinks(path);
    if (!target)
        return std::make_error_code(std::errc::too_many_symbolic_link_levels);
    std::optional<struct stat> old;
    return obstacleAt(*target, old);
}

FileReplacement::FileReplacement(const fs::path& path, mode_t newFileMode)
{
    const std::optional<fs::path> target = FileBehindLinks(path);
    if (!target) {
        m_error = std::make_error_code(std::errc::too_many_symbolic_link_levels);
        return;
    }
    m_target = *target;
    std::optional<struct stat> old;
    m_error = obstacleAt(m_target, old);
    if (m_error)
        return;
    m_fd = CreateFileBeside(m_target, m_made, newFileMode);
    if (m_fd < 0) {
        m_error = lastSystemError();
        return;
    }
    if (old)
        if (const int reason = takeOver(m_fd, *old))
            fail(reason);
}

FileReplacement::~FileReplacement()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_made.empty() && !m_committed)
        ::unlink(m_made.c_str());
}

void FileReplacement::fail(int code)
{
    if (!m_error)
        m_error = systemError(code);
}

bool FileReplacement::write(std::string_view bytes)
{
    while (ok() && !bytes.empty()) {
        const ssize_t written = ::write(m_fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            fail(written < 0 ? errno : EIO);
        else
            bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return ok();
}

bool FileReplacement::commit()
{
    // On disk before it takes the file's place, so that a crash leaves the old file or the new one.
    if (ok() && ::fsync(m_fd) != 0)
        fail(errno);
    if (m_fd >= 0 && ::close(std::exchange(m_fd, -1)) != 0)
        fail(errno);
    if (ok() && ::rename(m_made.c_str(), m_target.c_str()) != 0)
        fail(errno);
    if (!ok())
        return false;
    m_committed = true;
    syncFolder(folderOf(m_target));
    return true;
}

bool ReplaceFileWhole(const fs::path& path, std::string_view bytes, std::error_code& error, mode_t newFileMode)
{
    FileReplacement replacement(path, newFileMode);
    replacement.write(bytes);
    replacement.commit();
    error = replacement.error();
    return !error;
}

} // namespace platform
