// The checks of a named file before a command reads or writes it, on real files.
#include "plclink/link/feedback/FileChecks.h"
#include "plclink/testing/FakeMainWindow.h"
#include "plclink/testing/FreshStateTest.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

namespace plclink {
namespace {

namespace fs = std::filesystem;

class FileChecksTest : public test::FreshStateTest {
protected:
    void SetUp() override
    {
        fs::create_directories(dir.path() / "w4");
        dir.write("app.h86", "");
        dir.write("w4/app.h86", "");
        fs::create_directory(dir.path() / "dir.h86");
        ASSERT_EQ(mkfifo(dir.file("fifo.h86").c_str(), 0600), 0);
        fs::create_symlink("app.h86", dir.path() / "link.h86");
    }
    std::vector<std::string> warnings() const
    {
        std::vector<std::string> texts;
        for (const auto& box : window.boxes)
            texts.push_back(box.text);
        return texts;
    }

    test::FakeMainWindow window;
    testsupport::TempDir dir{"plclink-file-checks"};
};

// A name is read only when it is a regular file of exactly that spelling; another spelling is named
// as a hint, and what is no file is refused, both before any byte is read.
TEST_F(FileChecksTest, OnlyARegularFileOfThatSpellingIsRead)
{
    const std::string d = dir.path().string();
    struct Case {
        std::string name;
        std::string warning; // empty: read
    };
    const Case cases[] = {
        {d + "/app.h86", ""},
        {d + "/link.h86", ""},
        {d + "/w4/app.h86", ""},
        {d + "/missing.h86", "File not found: " + d + "/missing.h86"},
        {d + "/APP.H86", "File not found: " + d + "/APP.H86 (" + d + "/app.h86 differs in case)"},
        {d + "/W4/app.h86", "File not found: " + d + "/W4/app.h86 (" + d + "/w4/app.h86 differs in case)"},
        {d + "/dir.h86", "Not a regular file: " + d + "/dir.h86"},
        {d + "/fifo.h86", "Not a regular file: " + d + "/fifo.h86"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.boxes.clear();
        EXPECT_EQ(CheckFileToRead(InstalledFeedback(), c.name), c.warning.empty());
        EXPECT_EQ(warnings(), c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.warning});
    }
}

// A write may create a file or replace one; what keeps it from succeeding, as far as that shows
// before the bytes are there, is refused with its warning: a name that something else holds, a folder
// that is not there, a name too long, a path through a file.
TEST_F(FileChecksTest, AWriteIsRefusedWhereItCouldNotSucceed)
{
    const std::string d = dir.path().string();
    for (const char* name : {"/app.h86", "/link.h86", "/new.h86", "/APP.H86"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(CheckFileToWrite(InstalledFeedback(), d + name));
    }
    const std::string longName = "/" + std::string(300, 'a') + ".h86";
    struct Case {
        std::string name;
        std::string warning;
    };
    const Case cases[] = {
        {d + "/dir.h86", "Not a regular file: " + d + "/dir.h86"},
        {d + "/fifo.h86", "Not a regular file: " + d + "/fifo.h86"},
        {d + "/W4/up.h86", "Path not found: " + d + "/W4"},
        {d + longName, d + longName + " could not be written: File name too long"},
        {d + "/app.h86/up.h86", d + "/app.h86/up.h86 could not be written: Not a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.boxes.clear();
        EXPECT_FALSE(CheckFileToWrite(InstalledFeedback(), c.name));
        EXPECT_EQ(warnings(), std::vector<std::string>{c.warning});
    }
    EXPECT_FALSE(fs::exists(dir.path() / "new.h86")) << "nothing made by the check";
}

} // namespace
} // namespace plclink
