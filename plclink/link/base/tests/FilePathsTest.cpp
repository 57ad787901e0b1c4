/*
 * Checks path handling and text files against a real folder tree, and the pure text functions
 * without one. The fixture builds a small tree in a temporary folder, and its tests name files in
 * it with Windows or Unix separators, then compare the outcome with std::filesystem paths. The
 * current folder and the drive root belong to the whole process, so the fixture puts both back
 * after each test. The later tests write and read files through the same path rules and look at
 * the raw bytes on disk.
 */
#include "plclink/link/base/AnsiTextFile.h"
#include "plclink/link/base/FilePaths.h"
#include "testsupport/FileSizeLimit.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace plclink {
namespace {

// Gives each test its own tree holding Projects/v1.2/app.h86, the one spelling that the case tests
// vary.
class FilePathsTest : public testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(root / "Projects" / "v1.2");
        write(root / "Projects" / "v1.2" / "app.h86", "");
        // Saved before a test can call TryChangeDir, so that TearDown has a folder to return to.
        previous = fs::current_path();
    }
    void TearDown() override
    {
        // TearDown runs before the members are destroyed, so the process has left the temporary
        // folder by the time dir goes away.
        fs::current_path(previous);
        // A drive root set by one test would otherwise still apply to the drive letters of the
        // next.
        SetDriveRoot("/");
    }
    static void write(const fs::path& file, const std::string& content)
    {
        // The stream is a temporary and closes at the end of this statement, so the content is on
        // disk before the caller goes on.
        std::ofstream(file, std::ios::binary) << content;
    }

    testsupport::TempDir dir{"plclink-paths"};
    // Must stay below dir: members are initialised in the order of their declaration, and this one
    // reads dir.
    const fs::path root = dir.path();
    fs::path previous;
};

// A name means exactly that file: a component in another case names another file, also where only
// that other spelling exists, in the last component and in every folder above it.
TEST_F(FilePathsTest, ANameMeansExactlyThatFileInEveryComponent)
{
    // The root part has slashes and the rest backslashes, so one path mixes both separators.
    const std::string windowsPath = root.string() + "\\Projects\\v1.2\\app.h86";
    EXPECT_EQ(ResolvePath(windowsPath), root / "Projects" / "v1.2" / "app.h86");
    EXPECT_TRUE(FileExists(windowsPath));
    struct Case {
        const char* path;
        fs::path want;
    };
    for (const Case& c : {Case{"\\PROJECTS\\V1.2\\APP.H86", root / "PROJECTS" / "V1.2" / "APP.H86"},
                          Case{"/Projects/v1.2/APP.h86", root / "Projects" / "v1.2" / "APP.h86"},
                          Case{"/projects/v1.2/app.h86", root / "projects" / "v1.2" / "app.h86"},
                          Case{"/Projects/V1.2/app.h86", root / "Projects" / "V1.2" / "app.h86"}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ResolvePath(root.string() + c.path), c.want);
        EXPECT_FALSE(FileExists(root.string() + c.path));
    }
    // Neither the folder nor the file exists, yet the name resolves with its case untouched; it is
    // not bent towards the existing Projects folder.
    EXPECT_EQ(ResolvePath(root.string() + "\\PROJECTS\\NEW\\OUT.BIN"), root / "PROJECTS" / "NEW" / "OUT.BIN");
    EXPECT_FALSE(FileExists(root.string() + "/projects"));
    EXPECT_FALSE(FileExists(""));
}

// The other spelling is a hint for a name that names nothing; it is never what the name resolves to.
TEST_F(FilePathsTest, OtherSpellingNamesTheFileThatDiffersOnlyInCase)
{
    // Now app.h86 and App.h86 lie side by side, which gives APP.H86 two candidates.
    write(root / "Projects" / "v1.2" / "App.h86", "");
    fs::create_directories(root / "only" / "w4");
    write(root / "only" / "w4" / "up.h86", "");
    struct Case {
        const char* path;
        fs::path want;
    };
    // An empty result means there is no hint: the name exists as given, or some component has no
    // match in any case. For /only/W4/missing.h86 the folder could be corrected to w4, but the
    // last name matches nothing, so no partly corrected path comes back.
    const Case cases[] = {
        {"/only/W4/up.h86", root / "only" / "w4" / "up.h86"},
        {"\\ONLY\\W4\\UP.H86", root / "only" / "w4" / "up.h86"},
        {"/only/w4/UP.H86", root / "only" / "w4" / "up.h86"},
        {"/only/W4", root / "only" / "w4"},
        {"/Projects/v1.2/APP.H86", root / "Projects" / "v1.2" / "App.h86"}, // of two spellings, one
        {"/only/w4/up.h86", ""},                                            // exists as named
        {"/only/W4/missing.h86", ""},
        {"/none/W4/up.h86", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(OtherSpelling(root.string() + c.path), c.want.string());
    }
    ASSERT_TRUE(TryChangeDir(root.string() + "/only"));
    // A relative name gets a relative hint, without the current folder put in front.
    EXPECT_EQ(OtherSpelling("W4/UP.H86"), "w4/up.h86");
    EXPECT_EQ(OtherSpelling(""), "");
}

TEST_F(FilePathsTest, DriveLetterStandsForTheDriveRoot)
{
    SetDriveRoot(root);
    // The letter itself does not matter: C: here and d: below lead to the same root.
    EXPECT_EQ(ResolvePath("C:\\Projects\\v1.2\\app.h86"), root / "Projects" / "v1.2" / "app.h86");
    EXPECT_TRUE(FileExists("d:/Projects"));
    // Exact case also counts behind a drive letter.
    EXPECT_FALSE(FileExists("d:/PROJECTS"));
}

TEST_F(FilePathsTest, DotDotStopsAtTheTopOfADrive)
{
    SetDriveRoot(root / "drive");
    struct Case {
        const char* path;
        fs::path want;
    };
    // A step up at the top is dropped and does not cancel a later folder. In C:\a\..\..\b\..\..\x,
    // a is left, the second step up stays at the top, b is entered and left, the last step is
    // dropped, and x remains. C:..\..\x, with no separator after the colon, starts at the top as
    // well.
    for (const Case& c : {Case{"C:\\..\\x", root / "drive" / "x"}, Case{"C:..\\..\\x", root / "drive" / "x"},
                          Case{"C:\\a\\..\\..\\b\\..\\..\\x", root / "drive" / "x"},
                          Case{"C:\\a\\b\\..\\x", root / "drive" / "a" / "x"}, Case{"/../x", "/x"}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ResolvePath(c.path), c.want);
    }
    // A relative path still climbs out of the current folder, as it does on Windows.
    EXPECT_EQ(ResolvePath("..\\..\\x"), "../../x");
}

TEST_F(FilePathsTest, RelativePathsStartInTheCurrentFolder)
{
    ASSERT_TRUE(TryChangeDir(root.string() + "\\Projects"));
    EXPECT_EQ(fs::current_path(), root / "Projects");
    EXPECT_TRUE(FileExists("v1.2\\app.h86"));
    EXPECT_FALSE(FileExists("V1.2\\APP.H86"));
    EXPECT_FALSE(TryChangeDir("NO_SUCH_FOLDER"));
    // The failed change left the current folder where the successful one had put it.
    EXPECT_EQ(fs::current_path(), root / "Projects");
}

// These functions work on the text of a path, so the names used here need not exist and no fixture
// is needed.
TEST(PathText, SplittingAcceptsBothSeparators)
{
    EXPECT_EQ(ExtractDirectory("C:\\a\\b.h86"), "C:\\a");
    EXPECT_EQ(ExtractDirectory("dir/sub\\file"), "dir/sub");
    EXPECT_EQ(ExtractDirectory("file"), "");
    EXPECT_EQ(ExtractFileName("C:\\a\\b.h86"), "b.h86");
    EXPECT_EQ(ExtractFileName("a/b"), "b");
    EXPECT_EQ(ExtractFileName("b"), "b");
    SetAppFolder("/opt/plclink");
    // Only the file name of the given path is kept; its own drive and folder are replaced by the
    // app folder.
    EXPECT_EQ(AppFolderPath("C:\\OTHER\\DOWNLOAD.CFG"), "/opt/plclink/DOWNLOAD.CFG");
}

TEST(PathText, APathIsRelativeUnlessItStartsAtARootOrADrive)
{
    // "1:2" counts as relative because a digit before the colon is no drive letter.
    for (const char* relative : {"app.h86", "sub/app.h86", "sub\\app.h86", "../app.h86", "1:2"})
        EXPECT_TRUE(IsRelativePath(relative)) << relative;
    // The empty path does not count as relative, and c:app.h86 counts as rooted although no
    // separator follows the drive.
    for (const char* rooted : {"", "/tmp/app.h86", "\\app.h86", "C:\\app.h86", "c:app.h86"})
        EXPECT_FALSE(IsRelativePath(rooted)) << rooted;
}

TEST(PathText, ChangeExtensionWorksOnTheLastComponentOnly)
{
    struct Case {
        const char* name;
        const char* want;
    };
    // A dot in a folder name is no extension, so C:\a.b\file gets one appended. Of several dots in
    // the name the last one counts, and the bare dot of "name." is reused, not doubled.
    const Case cases[] = {
        {"C:\\a.b\\file", "C:\\a.b\\file.H86"},
        {"dir.x/file", "dir.x/file.H86"},
        {"APP.BIN", "APP.H86"},
        {"C:\\a.b\\app.x.bin", "C:\\a.b\\app.x.H86"},
        {"name.", "name.H86"},
        {"plain", "plain.H86"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChangeExtension(c.name, "H86"), c.want);
    }
    EXPECT_EQ(GetExtension("C:\\a.b\\file"), "");
    EXPECT_EQ(GetExtension("C:\\a\\JOB.TXT"), "TXT");
    EXPECT_EQ(GetExtension("x.tar.gz"), "gz");
}

TEST_F(FilePathsTest, CountFileLinesCountsEveryLineEndAndAnOpenLastLine)
{
    struct Case {
        const char* content;
        int lines;
    };
    // A carriage return and line feed together end one line, while either alone ends one too. In
    // "a\nb" the b has no line end and still counts, which makes 2.
    const Case cases[] = {{"", 0}, {"a", 1}, {"a\r\nb\r\n", 2}, {"a\nb", 2}, {"a\rb\r", 2}, {"\n\n", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        write(root / "LINES.TXT", c.content);
        EXPECT_EQ(CountFileLines(root.string() + "\\LINES.TXT"), c.lines);
    }
    // The file is called LINES.TXT, so this name finds nothing; that throws and is not reported as
    // 0 lines.
    EXPECT_THROW(CountFileLines(root.string() + "/lines.txt"), fs::filesystem_error);
    // A folder is no file of lines, and a FIFO's open would wait for a writer.
    ASSERT_EQ(mkfifo((root / "fifo.txt").c_str(), 0600), 0);
    EXPECT_THROW(CountFileLines(root.string() + "/fifo.txt"), fs::filesystem_error);
    EXPECT_THROW(CountFileLines(root.string() + "/Projects"), fs::filesystem_error);
}

TEST_F(FilePathsTest, TextFilesAreWindows1252OnDisk)
{
    const std::string name = root.string() + "\\Projects\\NOTES.TXT";
    ASSERT_TRUE(WriteAnsiTextFile(name, "Gr\u00F6\u00DFe \u20AC\r\n\u0416"));
    std::ifstream in(root / "Projects" / "NOTES.TXT", std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The literal is split because the e after \xDF would be read as a further hex digit.
    EXPECT_EQ(bytes, "Gr\xF6\xDF"
                     "e \x80\r\n?");
    // The question mark stays: the character that had no Windows-1252 byte was lost when the file
    // was written.
    EXPECT_EQ(ReadAnsiTextFile(root.string() + "/Projects/NOTES.TXT"), "Gr\u00F6\u00DFe \u20AC\r\n?");
    EXPECT_EQ(ReadAnsiTextFile(root.string() + "/Projects/notes.txt"), std::nullopt);
    // A folder, and the empty path (the current folder), fail like any file that cannot be read.
    EXPECT_EQ(ReadAnsiTextFile(root.string() + "\\Projects"), std::nullopt);
    ASSERT_TRUE(TryChangeDir(root.string()));
    EXPECT_EQ(ReadAnsiTextFile(""), std::nullopt);
    // Missing parent folders are not created for a write.
    EXPECT_FALSE(WriteAnsiTextFile(root.string() + "/no/such/folder/x.txt", "x"));
}

// A text file is replaced whole or not at all: a write that fails part way, or one refused for a
// read-only file, leaves the old file as it was and nothing beside it.
TEST_F(FilePathsTest, AFailedTextWriteLeavesTheOldFileWhole)
{
    const fs::path file = root / "DOWNLOAD.CFG";
    // Longer than both the limit and the new text, so a write straight into the file would leave
    // visibly different content.
    const std::string old(8192, 'o');
    write(file, old);
    {
        // 6000 bytes cross the limit of 4096 part way through the write. The inner block ends the
        // limit before the later write that must succeed.
        testsupport::FileSizeLimit limit(4096);
        EXPECT_FALSE(WriteAnsiTextFile(file.string(), std::string(6000, 'n')));
    }
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), old);
    // A new file left over from the failed write would make this 3.
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 2) << "Projects and the file only";

    ASSERT_TRUE(WriteAnsiTextFile(file.string(), "/COM=2\r\n"));
    EXPECT_EQ(ReadAnsiTextFile(file.string()), "/COM=2\r\n");
    // Moving a new file over an old one needs write access to the folder, not to the file, so the
    // refusal depends on the old file's own mode being looked at.
    fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    EXPECT_FALSE(WriteAnsiTextFile(file.string(), "/COM=3\r\n"));
    EXPECT_EQ(ReadAnsiTextFile(file.string()), "/COM=2\r\n");
}

} // namespace
} // namespace plclink
