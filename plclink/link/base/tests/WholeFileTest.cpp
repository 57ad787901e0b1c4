// Whole-file reads and writes on real files: what is no regular file is refused before it is opened,
// a write goes through a symbolic link and keeps the mode of the file it replaces, and a name means
// exactly the file of that spelling.
#include "plclink/link/base/WholeFileRead.h"
#include "plclink/link/base/WholeFileWrite.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace plclink {
namespace {

class WholeFileTest : public testing::Test {
protected:
    std::string path(const std::string& name) const { return dir.file(name); }
    std::string bytesOf(const std::string& name) const { return ReadFileWhole(path(name)).value_or("<none>"); }
    std::size_t entries() const
    {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()));
    }

    testsupport::TempDir dir{"plclink-whole-file"};
};

// A folder would read as a size of 2^63 bytes and a FIFO's open would wait for a writer: neither is
// opened, and neither is replaced by a write.
TEST_F(WholeFileTest, WhatIsNoRegularFileIsNeitherReadNorReplaced)
{
    fs::create_directory(dir.path() / "dir.h86");
    ASSERT_EQ(mkfifo(path("fifo.h86").c_str(), 0600), 0);
    fs::create_symlink("dir.h86", dir.path() / "to-dir.h86");
    for (const char* name : {"dir.h86", "fifo.h86", "to-dir.h86", "missing.h86", ""}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ReadFileWhole(path(name)), std::nullopt);
    }
    for (const char* name : {"dir.h86", "fifo.h86", "to-dir.h86"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(WriteFileWhole(path(name), "new"));
    }
    EXPECT_TRUE(fs::is_directory(dir.path() / "dir.h86"));
    EXPECT_TRUE(fs::is_fifo(dir.path() / "fifo.h86"));
    EXPECT_TRUE(fs::is_symlink(dir.path() / "to-dir.h86"));
    EXPECT_EQ(entries(), 3u) << "nothing left beside them";
}

// The target gets the bytes and the link stays, for a link beside its target, one into another
// folder, a chain of links and a link whose target does not exist yet; a loop is refused.
TEST_F(WholeFileTest, AWriteGoesThroughSymbolicLinks)
{
    fs::create_directory(dir.path() / "sub");
    dir.write("target.h86", "old");
    dir.write("sub/deep.h86", "old");
    fs::create_symlink("target.h86", dir.path() / "link.h86");
    fs::create_symlink("sub/deep.h86", dir.path() / "into-sub.h86");
    fs::create_symlink("link.h86", dir.path() / "chain.h86");
    fs::create_symlink("new.h86", dir.path() / "dangling.h86");
    fs::create_symlink("loop-b", dir.path() / "loop-a");
    fs::create_symlink("loop-a", dir.path() / "loop-b");
    struct Case {
        const char* link;
        const char* target;
    };
    for (const Case& c : {Case{"link.h86", "target.h86"}, Case{"into-sub.h86", "sub/deep.h86"},
                          Case{"chain.h86", "target.h86"}, Case{"dangling.h86", "new.h86"}}) {
        SCOPED_TRACE(c.link);
        const std::string bytes = std::string("through ") + c.link;
        ASSERT_TRUE(WriteFileWhole(path(c.link), bytes));
        EXPECT_TRUE(fs::is_symlink(dir.path() / c.link));
        EXPECT_EQ(bytesOf(c.target), bytes);
        EXPECT_EQ(bytesOf(c.link), bytes);
    }
    EXPECT_FALSE(WriteFileWhole(path("loop-a"), "x"));
    EXPECT_TRUE(fs::is_symlink(dir.path() / "loop-a"));
    EXPECT_FALSE(fs::exists(dir.path() / "target.h86.part"));
}

TEST_F(WholeFileTest, AReplacedFileKeepsItsMode)
{
    constexpr fs::perms kModes[] = {fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
                                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec,
                                    fs::perms::owner_read | fs::perms::owner_write};
    for (const fs::perms mode : kModes) {
        SCOPED_TRACE(static_cast<int>(mode));
        const std::string file = dir.write("kept.h86", "old");
        fs::permissions(file, mode);
        ASSERT_TRUE(WriteFileWhole(file, "new"));
        EXPECT_EQ(fs::status(file).permissions(), mode);
        EXPECT_EQ(bytesOf("kept.h86"), "new");
    }
    fs::create_symlink("kept.h86", dir.path() / "link.h86");
    fs::permissions(path("kept.h86"), kModes[0]);
    ASSERT_TRUE(WriteFileWhole(path("link.h86"), "through"));
    EXPECT_EQ(fs::status(path("kept.h86")).permissions(), kModes[0]);
}

// The new bytes go into a file of a name of the writer's own, made for the write: the files beside the
// target, whatever their names (TARGET.part among them), and whatever they are (a file, a FIFO whose
// open would wait for a reader, a link that would take the bytes elsewhere), stay as they were.
TEST_F(WholeFileTest, NoFileBesideTheTargetIsTouched)
{
    dir.write("app.h86", "old");
    dir.write("app.h86.part", "the user's own");
    dir.write(".app.h86.tmp", "the user's own too");
    ASSERT_EQ(mkfifo(path("other.h86.part").c_str(), 0600), 0);
    dir.write("aside.txt", "aside");
    fs::create_symlink("aside.txt", dir.path() / "cfg.part");
    EXPECT_TRUE(WriteFileWhole(path("app.h86"), "new"));
    EXPECT_TRUE(WriteFileWhole(path("other.h86"), "other"));
    EXPECT_TRUE(WriteFileWhole(path("cfg"), "settings"));
    EXPECT_EQ(bytesOf("app.h86"), "new");
    EXPECT_EQ(bytesOf("other.h86"), "other");
    EXPECT_EQ(bytesOf("cfg"), "settings");
    EXPECT_EQ(bytesOf("app.h86.part"), "the user's own");
    EXPECT_EQ(bytesOf(".app.h86.tmp"), "the user's own too");
    EXPECT_TRUE(fs::is_fifo(dir.path() / "other.h86.part"));
    EXPECT_TRUE(fs::is_symlink(dir.path() / "cfg.part"));
    EXPECT_EQ(bytesOf("aside.txt"), "aside");
    EXPECT_EQ(entries(), 8u) << "nothing left beside them";
}

// A name of the longest length a folder takes still gets its new file beside it.
TEST_F(WholeFileTest, TheLongestNameIsWrittenToo)
{
    const std::string name = std::string(255 - 4, 'a') + ".h86";
    ASSERT_TRUE(WriteFileWhole(path(name), "new"));
    EXPECT_EQ(bytesOf(name), "new");
    EXPECT_EQ(entries(), 1u);
}

// What keeps a write from succeeding is known before the bytes are there, and is the reason the write
// itself gives; nothing is made or changed by asking.
TEST_F(WholeFileTest, AnObstacleIsToldBeforeTheWriteAndIsTheWritesReason)
{
    dir.write("file.txt", "a file");
    fs::create_directory(dir.path() / "dir.h86");
    ASSERT_EQ(mkfifo(path("fifo.h86").c_str(), 0600), 0);
    struct Case {
        std::string path;
        std::errc reason;
    };
    const Case cases[] = {
        {path("dir.h86"), std::errc::is_a_directory},
        {path("") + "/", std::errc::is_a_directory},
        {path("fifo.h86"), std::errc::operation_not_supported},
        {path(std::string(256, 'a')), std::errc::filename_too_long},
        {path("file.txt") + "/up.h86", std::errc::not_a_directory},
        {path("missing") + "/up.h86", std::errc::no_such_file_or_directory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FileWriteObstacle(c.path), std::make_error_code(c.reason));
        std::error_code error;
        EXPECT_FALSE(WriteFileWhole(c.path, "new", error));
        EXPECT_EQ(error, std::make_error_code(c.reason));
    }
    for (const char* name : {"new.h86", "file.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(FileWriteObstacle(path(name)));
    }
    EXPECT_EQ(entries(), 3u);
    EXPECT_EQ(bytesOf("file.txt"), "a file");
}

// Writing one spelling never touches a file of another: each name is its own file.
TEST_F(WholeFileTest, AWriteTouchesOnlyTheFileOfItsSpelling)
{
    dir.write("UP.H86", "upper");
    ASSERT_TRUE(WriteFileWhole(path("up.h86"), "lower"));
    EXPECT_EQ(bytesOf("UP.H86"), "upper");
    EXPECT_EQ(bytesOf("up.h86"), "lower");
    EXPECT_EQ(ReadFileWhole(path("Up.h86")), std::nullopt);
}

} // namespace
} // namespace plclink
