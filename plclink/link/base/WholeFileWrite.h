// Replacing a file's contents so that a reader, or the next start, finds either the old file or the
// new one, never a file cut off by a failed write.
#pragma once
#include <string>
#include <string_view>
#include <system_error>

namespace plclink {

// Writes the bytes beside the file (found through ResolvePath; the name beside it, the file's name and
// ".part", is the writer's own, whatever held it goes) and moves them into its place whole;
// false, the file as it was and nothing left beside it, when that fails. A symbolic link is written
// through: its target gets the bytes and the link stays. A file that is replaced keeps its mode. A
// name taken by something that is no regular file (a folder, a FIFO, a device) is refused.
bool WriteFileWhole(const std::string& path, std::string_view bytes);
// The same, with the system's reason of a failure in `error`.
bool WriteFileWhole(const std::string& path, std::string_view bytes, std::error_code& error);

} // namespace plclink
