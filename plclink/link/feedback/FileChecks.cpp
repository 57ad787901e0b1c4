#include "plclink/link/feedback/FileChecks.h"

#include "plclink/link/base/FilePaths.h"
#include "plclink/link/feedback/MessageBoxes.h"

#include <cstdio>

namespace plclink {

namespace {

bool refuseOtherThanFile(const std::string& path)
{
    ShowWarning("Not a regular file: " + path);
    return false;
}

} // namespace

bool CheckFileToRead(const std::string& path)
{
    if (IsRegularFile(path))
        return true;
    if (FileExists(path))
        return refuseOtherThanFile(path);
    const std::string other = OtherSpelling(path);
    ShowWarning("File not found: " + path + (other.empty() ? "" : " (" + other + " differs in case)"));
    return false;
}

bool CheckFileToWrite(const std::string& path)
{
    return !FileExists(path) || IsRegularFile(path) || refuseOtherThanFile(path);
}

void TellOverwritten(const std::string& path)
{
    std::fputs(("overwritten: " + path + "\n").c_str(), stderr);
    std::fflush(stderr);
}

} // namespace plclink
