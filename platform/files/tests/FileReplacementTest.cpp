// Replacing a file whole on real files: the new file keeps the old one's mode and owner, a file this
// user may not write is refused with the reason, and a replacement that fails leaves the old file and
// nothing beside it.
#include "platform/files/FileReplacement.h"

#include "testsupport/FileSizeLimit.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;

std::string bytesOf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), {}) : "<none>";
}

std::set<std::string> namesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

struct stat statusOf(const fs::path& file)
{
    struct stat status {};
    EXPECT_EQ(::stat(file.c_str(), &status), 0) << file;
    return status;
}

// The reason `replace` fails with when it runs as another user (nobody, of no group but its own), in
// a process of its own: an errno, kOwnerNotKept, kGroupNotKept, or 0 when it succeeds. Only root can
// take another user's part.
constexpr int kOwnerNotKept = 200;
constexpr int kGroupNotKept = 201;
int reasonAsNobody(const std::function<std::error_code()>& replace)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(255);
        const std::error_code reason = replace();
        ::_exit(reason == platform::OwnerNotKept()   ? kOwnerNotKept
                : reason == platform::GroupNotKept() ? kGroupNotKept
                                                     : reason.value());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The file gets the new bytes with the mode it had, also one of a mode the umask would not give, and
// with the owner it had where this process may give it back (root); a new file takes the mode asked.
TEST(FileReplacementTest, AReplacedFileKeepsItsModeAndOwner)
{
    testsupport::TempDir dir;
    const fs::path file = dir.path() / "kept.cfg";
    for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0664}, mode_t{0755}}) {
        SCOPED_TRACE(mode);
        std::ofstream(file) << "old";
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        std::error_code error;
        ASSERT_TRUE(platform::ReplaceFileWhole(file, "new", error)) << error.message();
        EXPECT_EQ(statusOf(file).st_mode & 07777, mode);
        EXPECT_EQ(bytesOf(file), "new");
    }
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(file.c_str(), kNobody, kNobody), 0);
        std::error_code error;
        ASSERT_TRUE(platform::ReplaceFileWhole(file, "nobody's", error)) << error.message();
        EXPECT_EQ(statusOf(file).st_uid, kNobody);
        EXPECT_EQ(statusOf(file).st_gid, kNobody);
        EXPECT_EQ(bytesOf(file), "nobody's");
    }
    std::error_code error;
    const mode_t umask = ::umask(022);
    ASSERT_TRUE(platform::ReplaceFileWhole(dir.path() / "new.csv", "made", error, 0640));
    ::umask(umask);
    EXPECT_EQ(statusOf(dir.path() / "new.csv").st_mode & 07777, 0640u);
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"kept.cfg", "new.csv"}));
}

// A read-only file stays so, for root as well; a file this user may not write, and one the user may
// write but whose owner or group the rename would take it from, are refused with their reasons, asked
// before or by the replacement itself. The folder is open to all, so the rename alone could do it.
TEST(FileReplacementTest, AFileThisUserMayNotWriteIsRefused)
{
    testsupport::TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    const fs::path file = dir.path() / "DOWNLOAD.CFG";
    std::ofstream(file) << "old";
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    EXPECT_EQ(platform::ReplacementObstacle(file), std::make_error_code(std::errc::permission_denied));
    std::error_code error;
    EXPECT_FALSE(platform::ReplaceFileWhole(file, "new", error));
    EXPECT_EQ(error, std::make_error_code(std::errc::permission_denied));
    EXPECT_EQ(bytesOf(file), "old");
    EXPECT_EQ(statusOf(file).st_mode & 07777, 0444u);

    if (::geteuid() != 0)
        GTEST_SKIP() << "a file of another owner needs root to be made";
    struct Case {
        uid_t owner;
        mode_t mode;
        int reason;
    };
    for (const Case c : {Case{0, 0644, EACCES}, Case{0, 0666, kOwnerNotKept}, Case{kNobody, 0644, kGroupNotKept}}) {
        SCOPED_TRACE(c.mode);
        ASSERT_EQ(::chown(file.c_str(), c.owner, 0), 0);
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        EXPECT_EQ(reasonAsNobody([&file] { return platform::ReplacementObstacle(file); }), c.reason);
        EXPECT_EQ(reasonAsNobody([&file] {
                      std::error_code e;
                      platform::ReplaceFileWhole(file, "nobody's", e);
                      return e;
                  }),
                  c.reason);
        EXPECT_EQ(bytesOf(file), "old");
        EXPECT_EQ(statusOf(file).st_uid, c.owner);
        EXPECT_EQ(statusOf(file).st_gid, 0u);
    }
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"DOWNLOAD.CFG"});
}

// A disk that fills in the middle of the write, and a replacement given up before its commit, leave
// the old file as it was and nothing beside it.
TEST(FileReplacementTest, AFailedReplacementLeavesTheOldFileAndNothingBeside)
{
    testsupport::TempDir dir;
    const fs::path file = dir.path() / "export.csv";
    std::ofstream(file) << "old";
    {
        testsupport::FileSizeLimit disk(4096);
        ASSERT_TRUE(disk.ok());
        std::error_code error;
        EXPECT_FALSE(platform::ReplaceFileWhole(file, std::string(8192, 'x'), error));
        EXPECT_EQ(error, std::make_error_code(std::errc::file_too_large));
    }
    {
        platform::FileReplacement givenUp(file);
        EXPECT_TRUE(givenUp.write("half"));
        EXPECT_EQ(namesIn(dir.path()).size(), 2u);
    }
    EXPECT_EQ(bytesOf(file), "old");
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"export.csv"});
}

} // namespace
