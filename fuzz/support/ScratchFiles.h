// Files of the running target: the parsers under test read paths, so each input goes to disk in
// one folder of this process, removed when it ends.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace fuzz {

const std::filesystem::path& scratchFolder();
// Writes the bytes as they are (replacing the file); returns its path.
std::string scratchFile(std::string_view name, std::string_view bytes);
// The file's bytes; empty when it cannot be read.
std::string fileBytes(const std::string& path);

} // namespace fuzz
