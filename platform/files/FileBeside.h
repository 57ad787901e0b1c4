// A new file beside another, into which a file's new contents are written before they are renamed
// into its place.
#pragma once
#include <filesystem>
#include <functional>
#include <string>

#include <sys/types.h>

namespace platform {

// Creates a new file in the target's folder, exclusively, under a name of its own: "." + the target's
// name (cut at a whole UTF-8 character where the folder's longest name would be passed) + "." + six
// random characters. It is never a file that was there before, whatever that was (a user's file, a
// FIFO, a link). Its descriptor, opened for writing, with `made` its path; or -1 with errno set.
int CreateFileBeside(const std::filesystem::path& target, std::filesystem::path& made, mode_t mode);

// Removes the regular files of folder that CreateFileBeside made for a target whose name `ours`
// accepts: what a write ended before its rename (a kill, a power loss) left. A file of any other
// name stays, also one that only looks like such a file ("." + target + "." and other characters).
void RemoveFilesBeside(const std::filesystem::path& folder, const std::function<bool(const std::string& target)>& ours);

} // namespace platform
