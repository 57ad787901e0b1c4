#include "plclink/image/files/FileBytes.h"

#include "plclink/link/base/FilePaths.h"
#include "plclink/link/base/WholeFileWrite.h"
#include "plclink/link/feedback/MessageBoxes.h"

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

namespace {

bool writeFileBytes(const std::string& path, std::string_view bytes, std::error_code& error)
{
    if (FileExists(path) && IsReadOnlyFile(path))
        ClearFileAttributes(path);
    return WriteFileWhole(path, bytes, error);
}

} // namespace

bool WriteFileBytes(const std::string& path, std::string_view bytes)
{
    std::error_code ignored;
    return writeFileBytes(path, bytes, ignored);
}

bool WriteFileBytesOrWarn(const std::string& path, std::string_view bytes)
{
    std::error_code error;
    if (writeFileBytes(path, bytes, error))
        return true;
    ShowWarning(ResolvePath(path).string() + " could not be written: " + error.message());
    return false;
}

} // namespace plclink
