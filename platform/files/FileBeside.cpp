#include "platform/files/FileBeside.h"

#include <cerrno>
#include <climits>
#include <random>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

// Random characters that make the new file's name its own, and how often a taken name is drawn again.
constexpr std::size_t kUniqueChars = 6;
constexpr int kNameDraws = 100;

fs::path folderOf(const fs::path& file) { return file.parent_path().empty() ? fs::path(".") : file.parent_path(); }

std::string uniqueChars()
{
    static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 draw{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kChars - 2);
    std::string chars;
    for (std::size_t i = 0; i < kUniqueChars; ++i)
        chars += kChars[pick(draw)];
    return chars;
}

std::string besideStem(const fs::path& target)
{
    const long longest = ::pathconf(folderOf(target).c_str(), _PC_NAME_MAX);
    const std::size_t room = static_cast<std::size_t>(longest > 0 ? longest : NAME_MAX) - kUniqueChars - 2;
    std::string name = target.filename().string();
    if (name.size() > room) {
        std::size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;
        name.resize(cut);
    }
    return "." + name + ".";
}

} // namespace

int CreateFileBeside(const fs::path& target, fs::path& made, mode_t mode)
{
    const std::string stem = besideStem(target);
    for (int draw = 0; draw < kNameDraws; ++draw) {
        made = folderOf(target) / (stem + uniqueChars());
        const int fd = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

} // namespace platform
