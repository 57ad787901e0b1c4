// Replacing a file's contents so that a reader, or the next start, finds either the old file or the
// new one, never a file cut off by a failed write.
#pragma once
#include <string>
#include <string_view>
#include <system_error>

namespace plclink {

// Writes the bytes into a new file beside the file (found through ResolvePath), made under a name of
// its own that no file held before, and moves it into its place whole (platform::FileReplacement);
// false, the file as it was and nothing left beside it, when that fails. No other file beside it is
// touched. A symbolic link is written through: its target gets the bytes and the link stays. A file
// that is replaced keeps its mode and owner. A name taken by something that is no regular file (a
// folder, a FIFO, a device), and a file this user may not write, are refused.
bool WriteFileWhole(const std::string& path, std::string_view bytes);
// The same, with the system's reason of a failure in `error`.
bool WriteFileWhole(const std::string& path, std::string_view bytes, std::error_code& error);

// Why a write of the file would fail, as far as that shows before the bytes are there: a name that is
// a folder or no regular file, a file this user may not write, a name too long, a path through a file
// or a missing folder, a folder this process may not write (platform::ReplacementObstacle). Empty when
// the write may be tried; nothing is changed.
std::error_code FileWriteObstacle(const std::string& path);

} // namespace plclink
