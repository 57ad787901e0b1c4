// Replacing a file's contents whole, so that a reader, or the next start, finds either the old file or
// the new one: the bytes go into a new file beside it (CreateFileBeside), which is flushed to disk with
// the old file's mode and owner and then renamed into its place.
#pragma once
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include <sys/types.h>

namespace platform {

// The file that a replacement of the path writes: the end of its chain of symbolic links (which need not
// exist yet, as a write through a dangling link creates its target); none for a chain that loops.
std::optional<std::filesystem::path> FileBehindLinks(std::filesystem::path path);

// Why the path (through its symbolic links) may not be replaced, as far as that shows before a byte is
// written; empty when it may, and nothing is changed by asking. A name that is a folder or no regular
// file, a name too long, a path through a file or a missing folder, a folder that takes no new name; a
// file this user may not write (its mode gives no write to this user, or to anyone: a read-only file
// stays so also for root); a file of another owner, or of a group this user is not in, which the
// rename would take it from, unless this process may give it back (root).
std::error_code ReplacementObstacle(const std::filesystem::path& path);

// The reasons of a file this user may write and still may not replace (ReplacementObstacle).
std::error_code OwnerNotKept();
std::error_code GroupNotKept();

// One replacement under way: the bytes written go to the new file, which commit() puts in the file's
// place. Until then, on every way out (a failure, an early return, an exception), the new file is
// removed and the old one stays as it was.
class FileReplacement {
public:
    // newFileMode: the mode (less the umask) of a file that was not there before.
    explicit FileReplacement(const std::filesystem::path& path, mode_t newFileMode = 0666);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // False once anything failed; error() says why.
    bool ok() const { return !m_error; }
    const std::error_code& error() const { return m_error; }
    // Appends the bytes; false (and nothing more written) once a write failed.
    bool write(std::string_view bytes);
    // Flushes the new file to disk and renames it into the file's place; false, the old file kept and
    // the new one removed, when that or an earlier step failed.
    bool commit();

private:
    void fail(int code);

    std::filesystem::path m_target;
    std::filesystem::path m_made;
    int m_fd = -1;
    bool m_committed = false;
    std::error_code m_error;
};

// A replacement of the whole file by these bytes; false, with the system's reason in `error`, when it
// failed (the file as it was, nothing left beside it).
bool ReplaceFileWhole(const std::filesystem::path& path, std::string_view bytes, std::error_code& error,
                      mode_t newFileMode = 0666);

} // namespace platform
