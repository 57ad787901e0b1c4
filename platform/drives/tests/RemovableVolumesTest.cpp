/*
 * Checks the three steps of finding removable volumes on made-up data: parsing the table, judging
 * one mount, and listing through a DriveWatcher. The block-device tree and the table are files in
 * a temporary folder, so the machine's own drives play no part. The listing also asks for the
 * state of real folders, which is why those tests create their mount points.
 */
#include "platform/drives/DriveWatcher.h"
#include "platform/drives/RemovableVolumes.h"

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(RemovableVolumesTest, MountTableFieldsWithTheirEscapesUndone)
{
    // The blank line and "lonely" lack a second field and are skipped; the last line counts
    // without a line end. \134 is 1 * 64 + 3 * 8 + 4 = 92, a backslash.
    const std::vector<MountEntry> entries = parseMountTable("/dev/sda1 / ext4 rw 0 0\n"
                                                            "/dev/sdb1 /media/op/USB\\040STICK vfat rw 0 0\n"
                                                            "\n"
                                                            "lonely\n"
                                                            "/dev/sdc1 /mnt/back\\134slash ext4 rw 0 0");
    const std::vector<MountEntry> want{
        {"/dev/sda1", "/"}, {"/dev/sdb1", "/media/op/USB STICK"}, {"/dev/sdc1", "/mnt/back\\slash"}};
    EXPECT_EQ(entries, want);
}

// A block-device tree as /sys/class/block shows it: whole disks with their flag, partitions as
// links into their disk's folder.
struct SysBlock {
    explicit SysBlock(const testsupport::TempDir& dir)
        : root(dir.path() / "class_block"), devices(dir.path() / "devices")
    {
        fs::create_directories(root);
    }
    void disk(const std::string& name, bool removable, const std::vector<std::string>& partitions = {})
    {
        fs::create_directories(devices / name);
        std::ofstream(devices / name / "removable") << (removable ? "1\n" : "0\n");
        fs::create_directory_symlink(devices / name, root / name);
        for (const std::string& p : partitions) {
            fs::create_directories(devices / name / p);
            // The link resolves to the folder inside the disk's, so the parent of the resolved
            // path holds the flag. The partition itself gets no flag file.
            fs::create_directory_symlink(devices / name / p, root / p);
        }
    }
    fs::path root;
    fs::path devices;
};

TEST(RemovableVolumesTest, RemovableByTheDisksFlagOrByAMountBelowMedia)
{
    testsupport::TempDir dir("drives_test");
    SysBlock sys(dir);
    sys.disk("sda", false, {"sda1"});
    sys.disk("sdb", true, {"sdb1"});
    sys.disk("mmcblk0", true);
    struct Case {
        MountEntry mount;
        bool removable;
    };
    // sda1 appears twice: its disk's flag says no, yet a mount below /media makes it removable.
    // sdd2 is not in the tree, so only its mount point can decide.
    const Case cases[] = {
        {{"/dev/sda1", "/"}, false},
        {{"/dev/sdb1", "/mnt/stick"}, true},
        {{"/dev/mmcblk0", "/mnt/card"}, true},
        {{"/dev/sda1", "/media/op/DISK"}, true},
        {{"/dev/sdd2", "/run/media/op/DISK"}, true},
        {{"/dev/sdd2", "/mnt/unknown"}, false},
        {{"tmpfs", "/tmp"}, false},
        {{"proc", "/proc"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mount.device + " on " + c.mount.mountPoint);
        EXPECT_EQ(isRemovableMount(c.mount, sys.root.string()), c.removable);
    }
}

TEST(RemovableVolumesTest, TheWatcherListsTheWritableRemovableMountsSorted)
{
    testsupport::TempDir dir("drives_test");
    SysBlock sys(dir);
    sys.disk("sda", false, {"sda1"});
    sys.disk("sdb", true, {"sdb1", "sdb2"});
    // "mnt b" sorts before "mnt_a", as a blank is 0x20 and an underscore 0x5F. The table names
    // them the other way round from the expected order.
    const std::string b = dir.file("mnt b"), a = dir.file("mnt_a");
    fs::create_directories(b);
    fs::create_directories(a);
    std::string escapedB = b;
    escapedB.replace(escapedB.find(' '), 1, "\\040");
    const std::string mounts =
        dir.write("mounts", "/dev/sda1 " + dir.file("root") + " ext4 rw 0 0\n/dev/sdb2 " + escapedB +
                                " vfat rw 0 0\n/dev/sdb1 " + a + " vfat rw 0 0\n/dev/sdb1 " + a + " vfat rw 0 0\n");
    DriveWatcher watcher(mounts, sys.root.string());
    EXPECT_EQ(watcher.removableVolumes(), (std::vector<std::string>{b, a}));

    // The same watcher has to see the rewritten table. sdb1 is still removable by its flag, so the
    // missing folder alone keeps it out.
    dir.write("mounts", "/dev/sda1 / ext4 rw 0 0\n/dev/sdb1 " + dir.file("gone") + " vfat rw 0 0\n");
    EXPECT_TRUE(watcher.removableVolumes().empty()) << "a mount point that is not there takes no files";
}

} // namespace
} // namespace platform
