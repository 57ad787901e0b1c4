/*
 * Turns the text of the mount table into device and mount point pairs, then keeps those that are
 * removable and can be written to. A mount point below the media folders settles the question at
 * once; otherwise the block device's flag file decides, if need be that of its disk. Nothing is
 * cached, so each call sees the present state.
 */
#include "platform/drives/RemovableVolumes.h"

#include <QStorageInfo>
#include <QString>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace platform {

namespace fs = std::filesystem;

namespace {

std::string unescape(std::string_view field)
{
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        const auto octal = [&](std::size_t at) { return at < field.size() && field[at] >= '0' && field[at] <= '7'; };
        // For \040 this gives 0 * 64 + 4 * 8 + 0 = 32, a blank. A backslash without three octal
        // digits after it is kept as it is.
        if (field[i] == '\\' && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
            out += char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A file that is missing or unreadable gives an empty text and so counts as not removable.
bool flagSet(const fs::path& file) { return readAll(file).starts_with('1'); }

bool belowMedia(const std::string& mountPoint)
{
    return mountPoint.starts_with("/media/") || mountPoint.starts_with("/run/media/");
}

bool writableNow(const std::string& mountPoint)
{
    const QStorageInfo info(QString::fromStdString(mountPoint));
    return info.isValid() && info.isReady() && !info.isReadOnly();
}

} // namespace

std::vector<MountEntry> parseMountTable(std::string_view text)
{
    std::vector<MountEntry> entries;
    std::istringstream lines{std::string(text)};
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string device, mountPoint;
        if (fields >> device >> mountPoint)
            entries.push_back({unescape(device), unescape(mountPoint)});
    }
    return entries;
}

bool isRemovableMount(const MountEntry& mount, const std::string& sysClassBlock)
{
    if (belowMedia(mount.mountPoint))
        return true;
    if (!mount.device.starts_with("/dev/"))
        return false;
    std::error_code ec;
    // /dev/disk/by-label/... and the like lead to the device itself.
    const fs::path device = fs::canonical(mount.device, ec);
    // /dev/sdb1 becomes sdb1 in the class folder. If the device path cannot be resolved, its own
    // last part is used.
    const fs::path block = fs::path(sysClassBlock) / (ec ? fs::path(mount.device) : device).filename();
    if (fs::exists(block / "removable", ec))
        return flagSet(block / "removable");
    // A partition has no flag of its own: its link leads to a folder such as .../sdb/sdb1, whose
    // parent is the disk. An unknown device fails to resolve here and is not removable.
    const fs::path disk = fs::canonical(block, ec).parent_path();
    return !ec && flagSet(disk / "removable");
}

std::vector<std::string> removableVolumes(const std::string& mountTable, const std::string& sysClassBlock)
{
    std::vector<std::string> roots;
    for (const MountEntry& mount : parseMountTable(readAll(mountTable)))
        if (isRemovableMount(mount, sysClassBlock) && writableNow(mount.mountPoint))
            roots.push_back(mount.mountPoint);
    std::sort(roots.begin(), roots.end());
    // unique drops only neighbours that are equal, so the sort has to come first.
    roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
    return roots;
}

} // namespace platform
