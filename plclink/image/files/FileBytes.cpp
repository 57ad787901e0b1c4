/*
 * Hands the bytes to the whole-file writer; the warning variant also collects the error code to
 * pass on the system's reason, where the plain one returns only success or failure.
 */
#include "plclink/image/files/FileBytes.h"

#include "plclink/link/base/WholeFileWrite.h"
#include "plclink/link/feedback/Feedback.h"
#include "plclink/link/feedback/FileChecks.h"

namespace plclink {

bool WriteFileBytes(const std::string& path, std::string_view bytes) { return WriteFileWhole(path, bytes); }

bool WriteFileBytesOrWarn(Feedback& feedback, const std::string& path, std::string_view bytes)
{
    std::error_code error;
    if (WriteFileWhole(path, bytes, error))
        return true;
    WarnNotWritten(feedback, path, error);
    return false;
}

} // namespace plclink
