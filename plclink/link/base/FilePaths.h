// File and path helpers. PlcLink's file names arrive as Windows paths ("\" or "/"); every file
// operation of PlcLink goes through ResolvePath to reach the file on this system.
#pragma once
#include <filesystem>
#include <string>

namespace plclink {

// The file a Windows-style path names here: "\" and "/" both separate folders, and a drive prefix such
// as "C:" stands for the drive root. Each component is taken as written, in its case: a name means
// exactly that file, for reading and for writing.
std::filesystem::path ResolvePath(const std::string& path);
// For a path that names nothing: the existing file or folder that it would name if the case of its
// letters did not count (a hint for the user, never a file to use); empty when there is none.
std::string OtherSpelling(const std::string& path);

// The folder that a drive letter prefix maps to ("/" unless set).
void SetDriveRoot(const std::filesystem::path& root);
// The program's folder (the folder of the running program unless set).
void SetAppFolder(const std::string& folder);
const std::string& AppFolder();

// True for a path that starts from the current folder: neither a drive prefix nor a leading "\" or "/".
bool IsRelativePath(const std::string& path);
// True for an existing file or folder; never throws.
bool FileExists(const std::string& path);
// True for a regular file, also through a symbolic link; false for a folder, a FIFO, a device and a
// missing file; never throws.
bool IsRegularFile(const std::string& path);
// The part before / after the last "\" or "/".
std::string ExtractDirectory(const std::string& path);
std::string ExtractFileName(const std::string& path);
// The same file name in the program's folder.
std::string AppFolderPath(const std::string& path);
// Changes the extension of the last path component only; appends it when that component has none.
std::string ChangeExtension(const std::string& name, const std::string& extension);
// The text after the last "." of the last path component; empty when it has none.
std::string GetExtension(const std::string& name);
// The current folder; empty when it cannot be told.
std::string CurrentFolder();
// Makes the folder current; false (current folder unchanged) when that fails.
bool TryChangeDir(const std::string& folder);
// Lines of a text file (CR LF, LF or CR end a line; a last line without an end counts).
// A missing file, or one that is no regular file, throws std::filesystem::filesystem_error.
int CountFileLines(const std::string& path);

} // namespace plclink
