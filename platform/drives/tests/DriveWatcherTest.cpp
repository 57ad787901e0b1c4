/*
 * Runs a DriveWatcher on a mount table in a temporary folder, changes that file and counts the
 * handler's calls.
 */
#include "platform/drives/DriveWatcher.h"

#include "testsupport/EventWait.h"
#include "testsupport/TempDir.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <fstream>

namespace platform {
namespace {

using testsupport::waitFor;

// Lets every poll that falls in the next period run.
void idleOnePoll()
{
    // The condition never holds, so the full 1200 ms pass, one period and 200 ms to spare.
    waitFor([] { return false; }, DriveWatcher::kPollMs + 200);
}

TEST(DriveWatcherTest, ReportsEachChangeOfTheMountTableOnce)
{
    int argc = 0;
    // The watcher's timer fires only in a running event loop, which needs an application object.
    QCoreApplication app(argc, nullptr);
    testsupport::TempDir dir("drives_test");
    const std::string mounts = dir.write("mounts", "/dev/sda1 / ext4 rw 0 0\n");
    int changes = 0;
    DriveWatcher watcher(mounts);
    watcher.setChangeHandler([&] { ++changes; });
    idleOnePoll();
    EXPECT_EQ(changes, 0);
    std::ofstream(mounts, std::ios::app) << "/dev/sdb1 /media/usb vfat rw 0 0\n";
    ASSERT_TRUE(waitFor([&] { return changes == 1; }, 3 * DriveWatcher::kPollMs));
    // A further poll of the unchanged table must not count again.
    idleOnePoll();
    EXPECT_EQ(changes, 1);

    watcher.setChangeHandler({});
    dir.write("mounts", "/dev/sda1 / ext4 rw 0 0\n");
    idleOnePoll();
    EXPECT_EQ(changes, 1) << "nobody listens";
}

} // namespace
} // namespace platform
