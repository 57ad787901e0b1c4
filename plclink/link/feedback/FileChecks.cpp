#include "plclink/link/feedback/FileChecks.h"

#include "plclink/link/base/FilePaths.h"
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
    if (FileExists(path))
        return refuseOtherThanFile(feedback, path);
    const std::string other = OtherSpelling(path);
    feedback.showWarning("File not found: " + path + (other.empty() ? "" : " (" + other + " differs in case)"));
    return false;
}

bool CheckFileToWrite(Feedback& feedback, const std::string& path)
{
    return !FileExists(path) || IsRegularFile(path) || refuseOtherThanFile(feedback, path);
}

void TellOverwritten(const std::string& path)
{
    std::fputs(("overwritten: " + path + "\n").c_str(), stderr);
    std::fflush(stderr);
}

} // namespace plclink
