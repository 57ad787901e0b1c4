// The removable volumes that are mounted now: the mount table says what is mounted where, the
// block device's "removable" flag (or a mount point below /media) which of them are removable,
// and QStorageInfo which can take files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct MountEntry {
    std::string device;
    std::string mountPoint;
    friend bool operator==(const MountEntry&, const MountEntry&) = default;
};

// The first two fields of each line of /proc/self/mounts, with its octal escapes (\040 for a
// blank) undone; lines without two fields are skipped.
std::vector<MountEntry> parseMountTable(std::string_view text);

// sysClassBlock: the folder of the block devices ("/sys/class/block"); a partition takes the flag
// of the disk it belongs to.
bool isRemovableMount(const MountEntry& mount, const std::string& sysClassBlock);

// The mount points of the ready, writable removable volumes, sorted, each once.
std::vector<std::string> removableVolumes(const std::string& mountTable, const std::string& sysClassBlock);

} // namespace platform
