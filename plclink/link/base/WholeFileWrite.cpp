#include "plclink/link/base/WholeFileWrite.h"

#include "plclink/link/base/FilePaths.h"

#include <filesystem>
#include <fstream>

namespace plclink {

bool WriteFileWhole(const std::string& path, std::string_view bytes)
{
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
