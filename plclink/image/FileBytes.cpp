#include "plclink/image/FileBytes.h"

#include "plclink/link/base/FilePaths.h"

#include <filesystem>
#include <fstream>

namespace plclink {

std::optional<std::string> ReadFileBytes(const std::string& path)
{
    std::ifstream in(ResolvePath(path), std::ios::binary | std::ios::ate);
    if (!in)
        return std::nullopt;
    const std::streamoff size = in.tellg();
    if (size < 0)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.seekg(0);
    if (!in.read(bytes.data(), size))
        return std::nullopt;
    return bytes;
}

bool WriteFileBytes(const std::string& path, std::string_view bytes)
{
    if (FileExists(path) && IsReadOnlyFile(path))
        ClearFileAttributes(path);
    // Written beside the file and put in its place whole, so a failed write never leaves half a file
    // where a good one was.
    const std::filesystem::path target = ResolvePath(path);
    std::filesystem::path partial = target;
    partial += ".part";
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    std::error_code error;
    if (out)
        std::filesystem::rename(partial, target, error);
    if (!out || error) {
        std::filesystem::remove(partial, error);
        return false;
    }
    return true;
}

} // namespace plclink
