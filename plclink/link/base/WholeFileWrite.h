// Replacing a file's contents so that a reader, or the next start, finds either the old file or the
// new one, never a file cut off by a failed write.
#pragma once
#include <string>
#include <string_view>
#include <system_error>

namespace plclink {

// Writes the bytes beside the file (found through ResolvePath) and moves them into its place whole;
// false, the file as it was and nothing left beside it, when that fails.
bool WriteFileWhole(const std::string& path, std::string_view bytes);
// The same, with the system's reason of a failure in `error`.
bool WriteFileWhole(const std::string& path, std::string_view bytes, std::error_code& error);

} // namespace plclink
