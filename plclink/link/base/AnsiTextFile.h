// PlcLink's text files (configuration, command, list and statistic files) are Windows-1252 on disk;
// the program's texts are UTF-8. These are the only places where the two meet.
#pragma once
#include <optional>
#include <string>
#include <system_error>

namespace plclink {

// The whole file as UTF-8 text (read with ReadFileWhole); nullopt when it cannot be read.
std::optional<std::string> ReadAnsiTextFile(const std::string& path);
// The whole file as UTF-8 text: bytes that are UTF-8 as they are, after a UTF-8 byte-order mark
// (not part of the text) or without one; any other as Windows-1252. A Windows-1252 text with
// letters beyond ASCII is almost never also UTF-8, so both kinds of command file read as written.
std::optional<std::string> ReadUtf8OrAnsiTextFile(const std::string& path);
// The same, with the system's reason of a failure in `error` (as ReadFileWhole gives it).
std::optional<std::string> ReadUtf8OrAnsiTextFile(const std::string& path, std::error_code& error);
// Writes the UTF-8 text as Windows-1252 ('?' for characters the code page lacks), the whole file or
// nothing (WriteFileWhole); false, and the file as it was, on failure and for a read-only file.
bool WriteAnsiTextFile(const std::string& path, const std::string& utf8);
// The same, with the system's reason of a failure in `error`.
bool WriteAnsiTextFile(const std::string& path, const std::string& utf8, std::error_code& error);
// Writes the UTF-8 text as Windows-1252 when the code page holds each of its characters, else as UTF-8
// after a byte-order mark: so a name is never written as '?' that names no file, and a file that an
// earlier version could read stays as it wrote it. ReadUtf8OrAnsiTextFile reads either back.
bool WriteAnsiOrUtf8TextFile(const std::string& path, const std::string& utf8, std::error_code& error);

} // namespace plclink
