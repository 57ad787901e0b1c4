#include "plclink/link/base/WholeFileRead.h"

#include "plclink/link/base/FilePaths.h"

#include <fstream>
#include <iterator>

namespace plclink {

std::optional<std::string> ReadFileWhole(const std::string& path)
{
    if (!IsRegularFile(path))
        return std::nullopt;
    std::ifstream in(ResolvePath(path), std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return bytes;
}

} // namespace plclink
