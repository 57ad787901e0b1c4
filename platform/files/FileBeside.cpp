/*
 * Makes new files under hidden, random names in a target's folder and later finds leftovers by the
 * same name pattern. Building a name and recognising one share the length and the alphabet of the
 * random part, so a change to either leaves older leftovers unrecognised.
 */
#include "platform/files/FileBeside.h"

#include <cerrno>
#include <climits>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

// Random characters that make the new file's name its own, and how often a taken name is drawn again.
constexpr std::size_t kUniqueChars = 6;
constexpr int kNameDraws = 100;
constexpr std::string_view kChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

fs::path folderOf(const fs::path& file) { return file.parent_path().empty() ? fs::path(".") : file.parent_path(); }

std::string uniqueChars()
{
    // One generator for each thread, so concurrent callers need no lock.
    thread_local std::mt19937_64 draw{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, kChars.size() - 1);
    std::string chars;
    for (std::size_t i = 0; i < kUniqueChars; ++i)
        chars += kChars[pick(draw)];
    return chars;
}

std::string besideStem(const fs::path& target)
{
    const long longest = ::pathconf(folderOf(target).c_str(), _PC_NAME_MAX);
    // With a longest name of 255 bytes, 255 - 6 - 2 = 247 remain for the target's name; the 2 are
    // the dots.
    const std::size_t room = static_cast<std::size_t>(longest > 0 ? longest : NAME_MAX) - kUniqueChars - 2;
    std::string name = target.filename().string();
    if (name.size() > room) {
        std::size_t cut = room;
        // name[cut] is the first byte to go. While it is a UTF-8 continuation byte the cut would
        // split a character, so it moves back to that character's start.
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;
        name.resize(cut);
    }
    return "." + name + ".";
}

// The target's name (as far as it was not cut) of a name that CreateFileBeside gives; empty for any other.
std::optional<std::string> targetOfBeside(std::string_view name)
{
    // The shortest match has 9 bytes: two dots, one character of name and six random ones.
    // ".ab.Q1w2E3" has its second dot at 10 - 6 - 1 = 3 and gives "ab".
    if (name.size() < kUniqueChars + 3 || name.front() != '.' || name[name.size() - kUniqueChars - 1] != '.' ||
        name.substr(name.size() - kUniqueChars).find_first_not_of(kChars) != std::string_view::npos)
        return std::nullopt;
    return std::string(name.substr(1, name.size() - kUniqueChars - 2));
}

} // namespace

int CreateFileBeside(const fs::path& target, fs::path& made, mode_t mode)
{
    const std::string stem = besideStem(target);
    for (int draw = 0; draw < kNameDraws; ++draw) {
        made = folderOf(target) / (stem + uniqueChars());
        // O_EXCL fails on any existing name, even a dangling link. Only that failure leads to
        // another draw; others return at once with errno intact.
        const int fd = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

void RemoveFilesBeside(const fs::path& folder, const std::function<bool(const std::string& target)>& ours)
{
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::optional<std::string> target = targetOfBeside(it->path().filename().string());
        std::error_code ignored;
        // symlink_status does not follow links, so a link with a matching name stays. A file that
        // cannot be removed does not stop the rest.
        if (target && it->symlink_status(ignored).type() == fs::file_type::regular && ours(*target))
            fs::remove(it->path(), ignored);
    }
}

} // namespace platform
