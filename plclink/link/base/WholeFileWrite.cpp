/*
 * Passes a path through ResolvePath to the platform's file replacement, the same way for the
 * obstacle check and the write, so both judge one target; the shorter write drops the reason.
 */
#include "plclink/link/base/WholeFileWrite.h"

#include "platform/files/FileReplacement.h"
#include "plclink/link/base/FilePaths.h"

namespace plclink {

std::error_code FileWriteObstacle(const std::string& path) { return platform::ReplacementObstacle(ResolvePath(path)); }

bool WriteFileWhole(const std::string& path, std::string_view bytes)
{
    std::error_code ignored;
    return WriteFileWhole(path, bytes, ignored);
}

bool WriteFileWhole(const std::string& path, std::string_view bytes, std::error_code& error)
{
    return platform::ReplaceFileWhole(ResolvePath(path), bytes, error);
}

} // namespace plclink
