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

} // namespace
