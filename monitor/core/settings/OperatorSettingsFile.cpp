/*
 * Scans an INI file through POSIX calls and words, in Russian, why it cannot serve as text.
 * iniFileFault settles the path, its existence and folders by stat before it hands over to
 * unreadableSettings, and it reports an empty file last, because the byte scan finds nothing wrong
 * with one.
 */
#include "monitor/core/settings/OperatorSettingsFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace monitor {

namespace {

// Tabs and line ends are the only control characters an INI text holds.
bool isTextByte(unsigned char byte)
{
    return byte >= 0x20 ? byte != 0x7F : byte == '\t' || byte == '\r' || byte == '\n';
}

std::string systemReason(int error) { return std::string("не открывается: ") + std::strerror(error); }

} // namespace

std::optional<std::string> unreadableSettings(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? std::nullopt : std::optional(systemReason(errno));
    std::optional<std::string> reason;
    unsigned line = 1;
    char buffer[4096];
    while (!reason) {
        // A folder opens read-only without an error and fails only here, so read errors need their
        // reason as much as open errors do; a read broken off by a signal is repeated.
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            reason = systemReason(errno);
        if (got <= 0)
            break;
        for (ssize_t i = 0; i < got && !reason; ++i) {
            const auto byte = static_cast<unsigned char>(buffer[i]);
            if (!isTextByte(byte)) {
                char text[80];
                std::snprintf(text, sizeof text, "в строке %u байт 0x%02X, это не текст", line, byte);
                reason = text;
            }
            line += byte == '\n';
        }
    }
    ::close(fd);
    return reason;
}

std::optional<std::string> iniFileFault(const std::string& path)
{
    if (path.empty())
        return "путь к файлу пуст";
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return systemReason(errno);
    if (S_ISDIR(st.st_mode))
        return std::string("это папка, а не файл");
    if (std::optional<std::string> reason = unreadableSettings(path))
        return reason;
    if (st.st_size == 0)
        return std::string(kEmptyIniFile);
    return std::nullopt;
}

} // namespace monitor
