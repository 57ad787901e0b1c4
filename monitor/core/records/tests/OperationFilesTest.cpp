// The operation folder as the file page lists, copies and deletes it.
#include "monitor/core/records/OperationFiles.h"
#include "monitor/testing/RecordsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace monitor::records::test {
namespace {

namespace fs = std::filesystem;

// Takes its own copy to sort. A directory is read in no particular order, so lists must be put in
// order before they are compared.
std::vector<std::string> sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

TEST(OperationFiles, ListsOnlyOperationFilesAndCsvsButNotTheCurrentFile)
{
    testsupport::TempDir dir("records_list");
    for (const char* name :
         {"b.jom", "b.csv", "a.jom", "current.jom", "current.csv", "notes.txt", "UPPER.JOM", "x.Csv", "jom"})
        dir.write(name, "x");
    // A folder with a matching extension must not be offered as a file.
    fs::create_directory(dir.path() / "folder.jom");
    // Extensions are matched with their case, so UPPER.JOM and x.Csv are left out, and so is jom,
    // a name without an extension. The current file is excluded by its own path, which is why
    // current.csv is still listed.
    EXPECT_EQ(sorted(ListOperationFiles(dir.path().string(), dir.file("current.jom"))),
              (std::vector<std::string>{"a.jom", "b.csv", "b.jom", "current.csv"}));
    // A folder that does not exist gives an empty list, not an exception.
    EXPECT_EQ(ListOperationFiles(dir.file("missing"), ""), std::vector<std::string>{});
}

TEST(OperationFiles, CopiesTheNamedFilesAndCountsFailures)
{
    testsupport::TempDir dir("records_copy");
    const fs::path from = dir.path() / "ops";
    const fs::path drive = dir.path() / "drive";
    fs::create_directories(from);
    fs::create_directories(drive);
    // Each file contains its own name, so a copy that took the wrong source shows in the contents.
    for (const char* name : {"c.jom", "a.jom", "b.csv"})
        dir.write(std::string("ops/") + name, name);
    // A file of the same name already on the drive is to be overwritten, as the check of its
    // contents below shows.
    dir.write("drive/a.jom", "older");

    // Names as a sorted list shows them, whatever order the folder gave: each acts on its own file.
    std::vector<std::size_t> progress;
    // The callback gets the number of files done so far, 1 and then 2 here, not an index from
    // zero.
    const FileBatchResult ok = CopyOperationFiles({"a.jom", "c.jom"}, from.string(), drive.string(),
                                                  [&](std::size_t done) { progress.push_back(done); });
    EXPECT_EQ(ok.failed, 0u);
    EXPECT_EQ(progress, (std::vector<std::size_t>{1, 2}));
    EXPECT_EQ(readBytes((drive / "a.jom").string()), "a.jom");
    EXPECT_EQ(readBytes((drive / "c.jom").string()), "c.jom");
    EXPECT_FALSE(fs::exists(drive / "b.csv"));
    EXPECT_EQ(CompletionText(ok), "Операция завершена.");

    // The target folder does not exist, so all three copies fail, whether or not the source is
    // there. The batch still goes through the whole list and counts each failure instead of
    // stopping at the first.
    const FileBatchResult some = CopyOperationFiles({"b.csv", "gone.jom", "../ops/a.jom"}, from.string(),
                                                    (dir.path() / "unplugged").string(), [](std::size_t) {});
    EXPECT_EQ(some.total, 3u);
    EXPECT_EQ(some.failed, 3u);
    EXPECT_EQ(CompletionText(some), "Операция завершена. Ошибок: 3 из 3.");
}

TEST(OperationFiles, DeletesTheNamedFilesButNeverTheCurrentOne)
{
    testsupport::TempDir dir("records_delete");
    for (const char* name : {"a.jom", "a.csv", "current.jom"})
        dir.write(name, "x");
    // Of the three names a.csv is deleted, the current file is refused and the missing one counts
    // as a failure too, hence 2 of 3. A file that was not named, a.jom, stays even though its CSV
    // goes.
    const FileBatchResult result =
        DeleteOperationFiles({"a.csv", "current.jom", "missing.jom"}, dir.path().string(), dir.file("current.jom"));
    EXPECT_EQ(result.failed, 2u);
    EXPECT_FALSE(fs::exists(dir.file("a.csv")));
    EXPECT_TRUE(fs::exists(dir.file("a.jom")));
    EXPECT_TRUE(fs::exists(dir.file("current.jom")));
    EXPECT_EQ(CompletionText(result), "Операция завершена. Ошибок: 2 из 3.");
}

} // namespace
} // namespace monitor::records::test
