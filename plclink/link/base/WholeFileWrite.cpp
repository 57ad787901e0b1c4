#include "plclink/link/base/WholeFileWrite.h"

#include "plclink/link/base/FilePaths.h"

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
    const std::optional<fs::path> target = fileBehindLinks(ResolvePath(path));
    if (!target)
        return false;
    std::error_code missing; // a new file is no error
    const fs::file_status old = fs::status(*target, missing);
    const bool replaces = fs::exists(old);
    if (replaces && !fs::is_regular_file(old))
        return false;
    fs::path partial = *target;
    partial += ".part";
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    std::error_code error;
    if (out && replaces)
        fs::permissions(partial, old.permissions(), error);
    if (out && !error)
        fs::rename(partial, *target, error);
    if (!out || error) {
        fs::remove(partial, error);
        return false;
    }
    return true;
}

} // namespace plclink
