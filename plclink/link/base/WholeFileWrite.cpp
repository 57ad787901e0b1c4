#include "plclink/link/base/WholeFileWrite.h"

#include "plclink/link/base/FilePaths.h"

#include <cerrno>
#include <filesystem>
#include <fstream>

namespace plclink {

bool WriteFileWhole(const std::string& path, std::string_view bytes)
{
    std::error_code ignored;
    return WriteFileWhole(path, bytes, ignored);
}

bool WriteFileWhole(const std::string& path, std::string_view bytes, std::error_code& error)
{
    const std::filesystem::path target = ResolvePath(path);
    std::filesystem::path partial = target;
    partial += ".part";
    error.clear();
    errno = 0;
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    // The stream keeps no reason of its own; the system call that failed left it in errno.
    if (!out)
        error = std::error_code(errno != 0 ? errno : EIO, std::generic_category());
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (out)
        std::filesystem::rename(partial, target, error);
    else if (!error)
        error = std::error_code(errno != 0 ? errno : EIO, std::generic_category());
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        return false;
    }
    return true;
}

} // namespace plclink
