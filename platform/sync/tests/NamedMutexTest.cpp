/*
 * Checks the lock's exclusion, its release and its failure texts on real files in a temporary
 * runtime folder. Two attempts within one process can stand for two holders, because flock ties a
 * lock to the open file description and each attempt opens the file anew.
 */
#include "platform/sync/NamedMutex.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class NamedMutexTest : public ::testing::Test {
protected:
    // Lock paths are derived from this variable at each attempt, so setting it redirects every
    // named lock into the test's own folder.
    void SetUp() override { ::setenv("XDG_RUNTIME_DIR", m_dir.c_str(), 1); }
    // Must stay declared before m_dir, which is initialised from its path.
    testsupport::TempDir m_runtimeDir{"named_mutex"};
    const std::string m_dir = m_runtimeDir.path().string();
};

TEST_F(NamedMutexTest, OneHolderAtATimeAndFreedOnRelease)
{
    auto first = platform::NamedMutex::tryAcquire("QELСервер61000");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->filePath(), m_dir + "/QELСервер61000.lock");
    EXPECT_FALSE(platform::NamedMutex::tryAcquire("QELСервер61000"));
    // The returned lock is a temporary, so it is released again at the end of this statement.
    EXPECT_TRUE(platform::NamedMutex::tryAcquire("QELСервер61001")) << "another name is another lock";
    first.reset();
    EXPECT_TRUE(platform::NamedMutex::tryAcquire("QELСервер61000"));
}

TEST_F(NamedMutexTest, KilledHolderLeavesNoStaleLock)
{
    // The child reports through this pipe once it has tried the lock, so the parent's attempt
    // cannot come before the child's.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto held = platform::NamedMutex::tryAcquire("crashing");
        char c = held ? '1' : '0';
        (void)!::write(ready[1], &c, 1);
        ::pause();
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, '1');
    EXPECT_FALSE(platform::NamedMutex::tryAcquire("crashing"));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // The child has been reaped by now, so its descriptors are closed and the kernel has dropped
    // the lock.
    EXPECT_TRUE(platform::NamedMutex::tryAcquire("crashing"));
    ::close(ready[0]);
    ::close(ready[1]);
}

// Only a lock another process holds says so by an empty failure; a lock file that cannot be made
// names itself and the reason.
TEST_F(NamedMutexTest, AFailureTellsAHeldLockFromALockFileThatCannotBeMade)
{
    // Filled beforehand to show that a successful attempt clears the text too.
    std::string failure = "stale";
    auto first = platform::NamedMutex::tryAcquire("held", &failure);
    ASSERT_TRUE(first);
    EXPECT_EQ(failure, "");
    EXPECT_FALSE(platform::NamedMutex::tryAcquire("held", &failure));
    EXPECT_EQ(failure, "");
    ::setenv("XDG_RUNTIME_DIR", (m_dir + "/gone").c_str(), 1);
    // The name is still held, but its path now lies in a folder that does not exist. Opening
    // creates a file, not its folder, so this fails before any locking and gives a reason.
    EXPECT_FALSE(platform::NamedMutex::tryAcquire("held", &failure));
    EXPECT_EQ(failure, m_dir + "/gone/held.lock: No such file or directory");
}

// A file's own lock is the file's, whatever name reaches it; a FIFO is locked without waiting for a
// writer, and a missing file is no lock.
TEST_F(NamedMutexTest, AFilesOwnLockHoldsForEveryNameOfIt)
{
    const std::string file = m_dir + "/JomMonitor.ini";
    std::ofstream(file) << "[PATHS]";
    // Both names lead to one inode, which is what flock locks.
    std::filesystem::create_hard_link(file, m_dir + "/linked.ini");
    auto held = platform::NamedMutex::tryAcquireFile(file);
    ASSERT_TRUE(held);
    std::string failure = "stale";
    EXPECT_FALSE(platform::NamedMutex::tryAcquireFile(m_dir + "/linked.ini", &failure));
    EXPECT_EQ(failure, "");
    ASSERT_EQ(::mkfifo((m_dir + "/fifo").c_str(), 0600), 0);
    EXPECT_TRUE(platform::NamedMutex::tryAcquireFile(m_dir + "/fifo"));
    EXPECT_FALSE(platform::NamedMutex::tryAcquireFile(m_dir + "/missing", &failure));
    EXPECT_EQ(failure, m_dir + "/missing: No such file or directory");
}

TEST_F(NamedMutexTest, SlashInNameStaysInTheRuntimeFolder)
{
    auto held = platform::NamedMutex::tryAcquire("../escape/x");
    ASSERT_TRUE(held);
    // Only the slashes become underscores: "../escape/x" gives ".._escape_x", where the dots are
    // plain characters of a file name.
    EXPECT_EQ(held->filePath(), m_dir + "/.._escape_x.lock");
}

} // namespace
