// Reading a file's bytes at once, for every file PlcLink reads whole.
#pragma once
#include <optional>
#include <string>
#include <system_error>

namespace plclink {

// The bytes of the file (found through ResolvePath); nullopt when it cannot be read. Only a regular file
// (also behind a symbolic link) is opened: a folder, a FIFO or a device is refused before any read,
// since a folder's size is no size and a FIFO's open waits for a writer.
std::optional<std::string> ReadFileWhole(const std::string& path);
// The same, with the system's reason of a failure in `error` (invalid_argument for what is no
// regular file).
std::optional<std::string> ReadFileWhole(const std::string& path, std::error_code& error);
// The reason of such a failure as a message tells it: "not a regular file", else the system's.
std::string ReadFailureText(const std::error_code& error);

} // namespace plclink
