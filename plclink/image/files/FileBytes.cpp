#include "plclink/image/files/FileBytes.h"

#include "plclink/link/base/FilePaths.h"
#include "plclink/link/base/WholeFileRead.h"
#include "plclink/link/base/WholeFileWrite.h"

namespace plclink {

std::optional<std::string> ReadFileBytes(const std::string& path) { return ReadFileWhole(path); }

bool WriteFileBytes(const std::string& path, std::string_view bytes)
{
    if (FileExists(path) && IsReadOnlyFile(path))
        ClearFileAttributes(path);
    return WriteFileWhole(path, bytes);
}

} // namespace plclink
