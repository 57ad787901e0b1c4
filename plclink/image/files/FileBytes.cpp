#include "plclink/image/files/FileBytes.h"

#include "plclink/link/base/FilePaths.h"
#include "plclink/link/base/WholeFileWrite.h"
#include "plclink/link/feedback/Feedback.h"
#include "plclink/link/feedback/FileChecks.h"

namespace plclink {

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

bool WriteFileBytesOrWarn(Feedback& feedback, const std::string& path, std::string_view bytes)
{
    std::error_code error;
    if (writeFileBytes(path, bytes, error))
        return true;
    WarnNotWritten(feedback, path, error);
    return false;
}

} // namespace plclink
