/*
 * Screens a path before a command reads or writes it and warns through the given feedback. Each
 * check stops at the first obstacle, so a refusal gives one warning. The result is false even
 * where a requested cancel keeps the warning from showing.
 */
#include "plclink/link/feedback/FileChecks.h"

#include "plclink/link/base/FilePaths.h"
#include "plclink/link/base/WholeFileWrite.h"
#include "plclink/link/feedback/Feedback.h"

#include <cstdio>

namespace plclink {

namespace {

bool refuseOtherThanFile(Feedback& feedback, const std::string& path)
{
    feedback.showWarning("Not a regular file: " + path);
    return false;
}

} // namespace

bool CheckFileToRead(Feedback& feedback, const std::string& path)
{
    if (IsRegularFile(path))
        return true;
    // Only a name that exists but is no regular file gets here; a missing one goes on to the
    // search for another spelling.
    if (FileExists(path))
        return refuseOtherThanFile(feedback, path);
    const std::string other = OtherSpelling(path);
    feedback.showWarning("File not found: " + path + (other.empty() ? "" : " (" + other + " differs in case)"));
    return false;
}

bool CheckFileToWrite(Feedback& feedback, const std::string& path)
{
    if (FileExists(path) && !IsRegularFile(path))
        return refuseOtherThanFile(feedback, path);
    const std::string folder = ExtractDirectory(path);
    // An empty folder, from a path that names none, has nothing to look up and passes on to the
    // next test.
    if (!folder.empty() && !FileExists(folder)) {
        feedback.showWarning("Path not found: " + folder);
        return false;
    }
    // An error code counts as true when its value is not 0, so success skips the warning.
    if (const std::error_code reason = FileWriteObstacle(path)) {
        WarnNotWritten(feedback, path, reason);
        return false;
    }
    return true;
}

void WarnNotWritten(Feedback& feedback, const std::string& path, const std::error_code& reason)
{
    feedback.showWarning(ResolvePath(path).string() + " could not be written: " + reason.message());
}

void TellOverwritten(const std::string& path)
{
    std::fputs(("PlcLink: overwritten: " + path + "\n").c_str(), stderr);
    std::fflush(stderr);
}

} // namespace plclink
