#include "plclink/image/files/FileBytes.h"

#include "plclink/link/base/FilePaths.h"
#include "plclink/link/base/WholeFileWrite.h"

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
    return WriteFileWhole(path, bytes);
}

} // namespace plclink
