#include "platform/files/FileBeside.h"

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::set<std::string> namesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Every file beside the target is a new one: what stood there, under the name an older writer used
// or any other, is neither opened nor replaced, and two writers never share a file.
TEST(FileBesideTest, EachFileIsNewAndNoneThatStoodThereIsTouched)
{
    testsupport::TempDir dir;
    const fs::path target = dir.path() / "up.h86";
    std::ofstream(dir.path() / "up.h86.part") << "mine";
    ASSERT_EQ(::mkfifo((dir.path() / ".up.h86.fifo").c_str(), 0600), 0);
    const std::set<std::string> before = namesIn(dir.path());

    fs::path first;
    fs::path second;
    const int a = platform::CreateFileBeside(target, first, 0600);
    const int b = platform::CreateFileBeside(target, second, 0600);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(first.parent_path(), dir.path());
    EXPECT_TRUE(first.filename().string().starts_with(".up.h86."));
    EXPECT_EQ(before.count(first.filename().string()) + before.count(second.filename().string()), 0u);
    ::close(a);
    ::close(b);
    std::ifstream kept(dir.path() / "up.h86.part");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "mine");
    EXPECT_FALSE(fs::exists(target));
}

// A target of the longest name the folder takes still gets a file beside it, its name cut to fit.
TEST(FileBesideTest, TheLongestNameIsCutToFit)
{
    testsupport::TempDir dir;
    fs::path made;
    const int fd = platform::CreateFileBeside(dir.path() / std::string(255, 'a'), made, 0600);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    ::close(fd);
    EXPECT_LE(made.filename().string().size(), 255u);
}

// A folder that is not there is the caller's reason, with nothing made.
TEST(FileBesideTest, AMissingFolderFailsWithItsReason)
{
    testsupport::TempDir dir;
    fs::path made;
    EXPECT_EQ(platform::CreateFileBeside(dir.path() / "missing" / "up.h86", made, 0600), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_TRUE(namesIn(dir.path()).empty());
}

// What a write ended before its rename left beside a target of the caller's is removed; every other
// file stays, also one whose name only looks like it, and what is no regular file.
TEST(FileBesideTest, OnlyFilesMadeBesideTheCallersTargetsAreRemoved)
{
    testsupport::TempDir dir;
    fs::path left;
    fs::path othersLeft;
    ::close(platform::CreateFileBeside(dir.path() / "0_File.strg", left, 0600));
    ::close(platform::CreateFileBeside(dir.path() / "notes.txt", othersLeft, 0600));
    for (const char* name :
         {".0_File.strg.bak", ".0_File.strg.Ab-12c", "0_File.strg.Ab12cd", ".0_File.strg.Ab12cde", "0_File.strg"})
        std::ofstream(dir.path() / name) << "mine";
    fs::create_directory(dir.path() / ".0_File.strg.Folder");
    fs::create_symlink(dir.path() / "0_File.strg", dir.path() / ".0_File.strg.Linked");
    std::set<std::string> kept = namesIn(dir.path());
    kept.erase(left.filename().string());

    platform::RemoveFilesBeside(dir.path(), [](const std::string& target) { return target == "0_File.strg"; });
    EXPECT_EQ(namesIn(dir.path()), kept);
    platform::RemoveFilesBeside(dir.path() / "missing", [](const std::string&) { return true; });
}

} // namespace
