#include "plclink/link/base/AnsiTextFile.h"

#include "platform/codepage/Codepage.h"
#include "plclink/link/base/FilePaths.h"
#include "plclink/link/base/WholeFileWrite.h"

#include <fstream>
#include <iterator>

namespace plclink {

std::optional<std::string> ReadAnsiTextFile(const std::string& path)
{
    std::ifstream in(ResolvePath(path), std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes;
    try {
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        return std::nullopt; // a folder opens, and its first read throws
    }
    if (in.bad())
        return std::nullopt;
    return platform::toUtf8(bytes, platform::Codepage::Windows1252);
}

bool WriteAnsiTextFile(const std::string& path, const std::string& utf8)
{
    // A read-only file is kept: replacing it beside its place would pass over its protection.
    if (FileExists(path) && IsReadOnlyFile(path))
        return false;
    return WriteFileWhole(path, platform::fromUtf8(utf8, platform::Codepage::Windows1252));
}

} // namespace plclink
