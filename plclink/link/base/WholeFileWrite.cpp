#include "plclink/link/base/WholeFileWrite.h"

#include "plclink/link/base/FilePaths.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>

namespace fs = std::filesystem;

namespace plclink {

namespace {

// As many links as the system follows in one path before it gives up.
constexpr int kMostLinks = 40;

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

} // namespace

bool WriteFileWhole(const std::string& path, std::string_view bytes)
{
    std::error_code ignored;
    return WriteFileWhole(path, bytes, ignored);
}

bool WriteFileWhole(const std::string& path, std::string_view bytes, std::error_code& error)
{
    error.clear();
    const std::optional<fs::path> target = fileBehindLinks(ResolvePath(path));
    if (!target) {
        error = std::make_error_code(std::errc::too_many_symbolic_link_levels);
        return false;
    }
    std::error_code missing; // a new file is no error
    const fs::file_status old = fs::status(*target, missing);
    const bool replaces = fs::exists(old);
    if (replaces && !fs::is_regular_file(old)) {
        error = std::make_error_code(fs::is_directory(old) ? std::errc::is_a_directory
                                                           : std::errc::operation_not_supported);
        return false;
    }
    fs::path partial = *target;
    partial += ".part";
    // The name beside the file is this writer's own: what holds it (a file a killed run left, a FIFO
    // whose open would wait for a reader, a link that would take the bytes elsewhere) goes first.
    std::error_code stale;
    fs::remove(partial, stale);
    errno = 0;
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    // The stream keeps no reason of its own; the system call that failed left it in errno.
    if (!out)
        error = std::error_code(errno != 0 ? errno : EIO, std::generic_category());
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (out && replaces)
        fs::permissions(partial, old.permissions(), error);
    if (out && !error)
        fs::rename(partial, *target, error);
    else if (!out && !error)
        error = std::error_code(errno != 0 ? errno : EIO, std::generic_category());
    if (error) {
        std::error_code ignored;
        fs::remove(partial, ignored);
        return false;
    }
    return true;
}

} // namespace plclink
