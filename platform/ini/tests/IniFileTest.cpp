/*
 * Exercises IniFile on real files in a temporary folder, covering lookup, number and quote
 * parsing, rewriting, and failures of the file system. A test typically puts bytes on disk, opens
 * an IniFile on them, reads or writes through it, then compares the file's text or opens a second
 * IniFile. The second object matters because an IniFile reads the disk only when it is made or
 * reloaded, so its own answers prove nothing about what was saved. Several tests rest on POSIX
 * permissions and ownership, which root bypasses, so parts of them are skipped depending on the
 * user.
 */
#include "platform/ini/IniFile.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <tuple>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

using platform::Codepage;
using platform::IniFile;
namespace fs = std::filesystem;

namespace {

// GoogleTest builds a new fixture object for each test, so tests share no folder and no file.
// model.ini is only a path at first: a test that does not call writeFile starts without the file.
class IniFileTest : public ::testing::Test {
protected:
    // Takes UTF-8, as the literals here are written, and stores Windows-1251, the code page
    // IniFile assumes by default. Line ends go in as given, so a bare LF in the input that comes
    // back as CR LF shows that the file was rewritten.
    void writeFile(const std::string& utf8) const { testsupport::writeWindows1251File(m_path, utf8); }
    std::string fileBytes() const
    {
        // Binary mode keeps CR LF and NUL bytes as they are on disk, which the exact comparisons
        // need.
        std::ifstream in(m_path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Decodes as Windows-1251 regardless of content, so a file with the UTF-8 mark has to be
    // compared through fileBytes() instead.
    std::string fileText() const { return platform::toUtf8(fileBytes(), Codepage::Windows1251); }

    // Must stay ahead of the next two members: they are initialised in order of declaration, and
    // both are taken from m_tempDir.
    testsupport::TempDir m_tempDir{"ini_test"};
    const fs::path& m_dir = m_tempDir.path();
    std::string m_path = m_tempDir.file("model.ini");
};

TEST_F(IniFileTest, NamesMatchWithoutCaseCyrillicToo)
{
    // Ё is the letter to watch: it lies outside the contiguous run from А to Я, so a fold that
    // only shifts that range would miss it. The blanks around Нагрузка check trimming of both the
    // name and the value.
    writeFile("[Param_1]\nName = Нагрузка \n[ЕДИНИЦЫ]\nДавление=кгс\nЁж=1\n");
    IniFile ini(m_path);
    EXPECT_TRUE(ini.loaded());
    EXPECT_EQ(ini.readString("PARAM_1", "NAME", "?"), "Нагрузка");
    EXPECT_EQ(ini.readString("единицы", "ДАВЛЕНИЕ", "?"), "кгс");
    EXPECT_EQ(ini.readInteger("Единицы", "ёЖ", 0), 1);
}

TEST_F(IniFileTest, FirstMatchingSectionAndKeyWin)
{
    // [a] folds to the same name as [A], so the file has two blocks of one section. k stands in
    // both, j only in the later one, which separates "first block wins" from "blocks are merged".
    writeFile("[A]\nk=1\nk=2\n[B]\nk=3\n[a]\nk=4\nj=5\n");
    IniFile ini(m_path);
    EXPECT_EQ(ini.readInteger("A", "k", 0), 1);
    EXPECT_FALSE(ini.valueExists("A", "j")); // later copies of a section are not consulted
    EXPECT_EQ(ini.readSection("A"), std::vector<std::string>{"k"});
    EXPECT_EQ(ini.readSections(), (std::vector<std::string>{"A", "B"}));
}

TEST_F(IniFileTest, SectionExistsOnlyWithAKey)
{
    // EMPTY has a header and a comment but no key line, while FULL has a key with nothing after
    // the equals sign, which is enough to make the section exist.
    writeFile("[EMPTY]\n; just a comment\n\n[FULL]\nx=\n");
    IniFile ini(m_path);
    EXPECT_FALSE(ini.sectionExists("EMPTY"));
    EXPECT_TRUE(ini.sectionExists("full"));
    EXPECT_FALSE(ini.sectionExists("MISSING"));
    EXPECT_EQ(ini.readString("FULL", "x", "def"), ""); // present but empty is not the default
}

TEST_F(IniFileTest, NumbersFollowTheProfileRules)
{
    struct Case {
        const char* text;
        std::int32_t want;
    };
    // No text here stands for -9, so a result of -9 can only be the default. $FFFFFFFF fills 32
    // bits and reads as -1, while 0x100000000 needs a 33rd bit and is refused. Decimal text gets
    // no such wrap: 2147483648 is one past the maximum and falls back. The minimum is spelt as a
    // subtraction because 2147483648 does not fit an int.
    const Case cases[] = {
        {"42", 42},
        {"-17", -17},
        {"+5", 5},
        {"0x1F", 31},
        {"0X1f", 31},
        {"$FF", 255},
        {"$FFFFFFFF", -1},
        {"-0x10", -16},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", -9},
        {"12abc", -9},
        {"", -9},
        {"0x", -9},
        {"$", -9},
        {"1.5", -9},
        {"0x100000000", -9},
        {" 7 ", 7},
    };
    // Key k0 belongs to the first case, k1 to the second and so on, so the loop below finds a
    // case's value by its index.
    std::string text = "[N]\n";
    for (std::size_t i = 0; i < std::size(cases); ++i)
        text += "k" + std::to_string(i) + "=" + cases[i].text + "\n";
    writeFile(text);
    IniFile ini(m_path);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].text);
        EXPECT_EQ(ini.readInteger("N", "k" + std::to_string(i), -9), cases[i].want);
        const std::optional<std::int32_t> found = ini.findInteger("N", "k" + std::to_string(i));
        // An empty optional becomes -9 here, so the same table checks that findInteger finds
        // nothing exactly where readInteger falls back.
        EXPECT_EQ(found.value_or(-9), cases[i].want);
    }
    EXPECT_FALSE(ini.findInteger("N", "missing"));
}

TEST_F(IniFileTest, ValuesLoseOnePairOfEnclosingQuotesAndKeepTrailingText)
{
    struct Case {
        const char* text;
        const char* want;
    };
    // Blanks outside the quotes go first, then one pair if the first and last characters are the
    // same quote mark; blanks inside stay. A lone quote has no partner and is kept, and a doubled
    // pair loses only its outer one. With "Load" ; note the last character is e, so nothing
    // encloses the value and the quotes stay.
    const Case cases[] = {
        {"\"Load\"", "Load"},
        {"'Load'", "Load"},
        {" \"  padded \" ", "  padded "},
        {"\"\"", ""},
        {"\"", "\""},
        {"'", "'"},
        {"\"mixed'", "\"mixed'"},
        {"\"a\"b\"", "a\"b"},
        {"\"\"twice\"\"", "\"twice\""},
        {"Load ; note", "Load ; note"},
        {"\"Load\" ; note", "\"Load\" ; note"},
    };
    std::string text = "[Q]\n";
    for (std::size_t i = 0; i < std::size(cases); ++i)
        text += "k" + std::to_string(i) + "=" + cases[i].text + "\n";
    // Numbers must be parsed after the quotes are gone: '0x10' gives 16, where parsing the raw
    // text would fail on the quote and give the default.
    writeFile(text + "n=\"7\"\nh='0x10'\nf=\"1.5\"\nb='1'\n");
    IniFile ini(m_path);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].text);
        EXPECT_EQ(ini.readString("Q", "k" + std::to_string(i), "?"), cases[i].want);
    }
    EXPECT_EQ(ini.readInteger("Q", "n", 0), 7);
    EXPECT_EQ(ini.readInteger("Q", "h", 0), 16);
    EXPECT_DOUBLE_EQ(ini.readFloat("Q", "f", 0), 1.5);
    EXPECT_TRUE(ini.readBool("Q", "b", false));
    EXPECT_EQ(ini.readSectionValues("Q").front(), (std::pair<std::string, std::string>{"k0", "Load"}));
}

TEST_F(IniFileTest, FloatsUseAPointAndFallBackToTheDefault)
{
    // The refused texts c and g start with a valid number. A parser that stopped at the first odd
    // character would return 1 for 1,5 and 1.5 for 1.5x, so the default of 9 proves that the whole
    // text has to match.
    writeFile("[F]\na=1.25\nb=-3e2\nc=1,5\nd=abc\ne=+0.5\nf=nan\ng=1.5x\nflag=2\noff=0\n");
    IniFile ini(m_path);
    EXPECT_DOUBLE_EQ(ini.readFloat("F", "a", 0), 1.25);
    EXPECT_DOUBLE_EQ(ini.readFloat("F", "b", 0), -300);
    EXPECT_DOUBLE_EQ(ini.readFloat("F", "c", 9), 9);
    EXPECT_DOUBLE_EQ(ini.readFloat("F", "d", 9), 9);
    EXPECT_DOUBLE_EQ(ini.readFloat("F", "e", 9), 0.5);
    EXPECT_DOUBLE_EQ(ini.readFloat("F", "f", 9), 9);
    EXPECT_DOUBLE_EQ(ini.readFloat("F", "g", 9), 9);
    EXPECT_TRUE(ini.readBool("F", "flag", false));
    EXPECT_FALSE(ini.readBool("F", "off", true));
    EXPECT_TRUE(ini.readBool("F", "missing", true));
}

TEST_F(IniFileTest, WritesKeepEverythingElseAndUseCrLfInWindows1251)
{
    writeFile("; header comment\n[PARAM_1]\nNAME=Глубина\n; note\nunknown line\n\n[PARAM_2]\nNAME=Скорость\n");
    {
        IniFile ini(m_path);
        // Even this first write turns the LF ends of the whole file into CR LF, untouched lines
        // included.
        EXPECT_TRUE(ini.writeString("param_1", "name", "Вес"));    // in place, spelling kept
        // The new line goes directly after NAME, ahead of the note and the unknown line, not at
        // the end of the block.
        EXPECT_TRUE(ini.writeInteger("PARAM_1", "ZONE_LIM1", 10)); // appended after the last key
        EXPECT_TRUE(ini.writeFloat("PARAM_3", "MULT", 0.1));       // new section at the end
        // NAME is the section's only key. Its header stays in the file, yet a new read no longer
        // reports PARAM_2 as existing.
        EXPECT_TRUE(ini.deleteKey("PARAM_2", "NAME"));
    }
    EXPECT_EQ(fileText(), "; header comment\r\n[PARAM_1]\r\nNAME=Вес\r\nZONE_LIM1=10\r\n; note\r\nunknown line\r\n\r\n"
                          "[PARAM_2]\r\n[PARAM_3]\r\nMULT=0.1\r\n");
    // The index is the length of what comes before: 16 characters and CR LF make 18, [PARAM_1]
    // with CR LF adds 11 to give 29, and NAME= adds 5 to give 34. Changing any of that text moves
    // the index. In UTF-8 the byte here would be 0xD0.
    EXPECT_EQ(static_cast<unsigned char>(fileBytes()[34]), 0xC2); // "В" as one Windows-1251 byte
    IniFile again(m_path);
    EXPECT_FALSE(again.sectionExists("PARAM_2"));
    EXPECT_DOUBLE_EQ(again.readFloat("PARAM_3", "MULT", 0), 0.1);
}

TEST_F(IniFileTest, EraseSectionRemovesItsLinesOnly)
{
    // The comment about B lies between B's header and the next one, so it belongs to the block and
    // goes with it.
    writeFile("[A]\nx=1\n[B]\ny=2\n; about B\n[C]\nz=3\n");
    IniFile ini(m_path);
    EXPECT_TRUE(ini.eraseSection("b"));
    EXPECT_EQ(fileText(), "[A]\r\nx=1\r\n[C]\r\nz=3\r\n");
}

TEST_F(IniFileTest, ValuesCannotBreakTheFileStructure)
{
    // No file exists yet, so the first successful write also creates it.
    IniFile ini(m_path);
    // CR and LF each become one space, hence the two spaces on either side of [EVIL] in the value
    // read back. Written raw, the text would have started a new section.
    EXPECT_TRUE(ini.writeString("S", "k", "one\r\n[EVIL]\r\nx=1"));
    // An equals sign in a key is refused, since a=b=1 would read back as key a with the value b=1.
    // The blank key below is refused too, as trimming leaves nothing of it.
    EXPECT_FALSE(ini.writeString("S", "a=b", "1"));
    EXPECT_FALSE(ini.writeString("S", "  ", "1"));
    IniFile again(m_path);
    EXPECT_FALSE(again.sectionExists("EVIL"));
    EXPECT_EQ(again.readString("S", "k", ""), "one  [EVIL]  x=1");
}

TEST_F(IniFileTest, BatchWritesOnceAtTheEnd)
{
    IniFile ini(m_path);
    {
        // The inner block sets when the batch ends: its destructor runs at the closing brace, so
        // the file is absent inside the block and complete for the read after it.
        IniFile::Batch batch(ini);
        for (int i = 0; i < 100; ++i)
            ini.writeInteger("PARAM_" + std::to_string(i), "ID", i);
        EXPECT_FALSE(fs::exists(m_path));
    }
    IniFile again(m_path);
    EXPECT_EQ(again.readInteger("PARAM_99", "ID", -1), 99);
    EXPECT_EQ(again.readSections().size(), 100u);
}

TEST_F(IniFileTest, MissingOrUnwritableFilesGiveDefaultsAndFailures)
{
    IniFile missing((m_dir / "none.ini").string());
    EXPECT_FALSE(missing.loaded());
    EXPECT_EQ(missing.readInteger("A", "b", 7), 7);
    EXPECT_TRUE(missing.readSections().empty());

    // Neither folder of this path exists, and a write does not create them, so it fails.
    IniFile noDir((m_dir / "no" / "such" / "dir.ini").string());
    EXPECT_FALSE(noDir.writeString("A", "b", "c"));
    EXPECT_TRUE(noDir.writeFailed());
}

// Why a file could not be read is the system's reason, also where the caller may read it all (as
// root, for whom a file of mode 000 reads): a folder in its place.
TEST_F(IniFileTest, AFileThatCannotBeReadSaysWhy)
{
    EXPECT_EQ(IniFile((m_dir / "none.ini").string()).readError(), ENOENT);
    // A folder can be opened on Linux but not read as a file, which makes the failure the same for
    // root and for other users.
    fs::create_directory(m_dir / "folder.ini");
    const IniFile folder((m_dir / "folder.ini").string());
    EXPECT_FALSE(folder.loaded());
    EXPECT_EQ(folder.readError(), EISDIR);
    EXPECT_EQ(IniFile("/dev/null").readError(), EINVAL) << "a device is never opened";
    writeFile("[A]\nk=1\n");
    EXPECT_EQ(IniFile(m_path).readError(), 0);
}

// A file saved with the UTF-8 mark: the mark hides no section, its text is UTF-8, and a write
// keeps both.
TEST_F(IniFileTest, TheUtf8MarkIsTakenAndKept)
{
    // Written directly because writeFile would convert the Cyrillic to Windows-1251. The stream is
    // a temporary that closes at the end of this statement, so the bytes are on disk before the
    // next line reads them.
    std::ofstream(m_path, std::ios::binary) << "\xEF\xBB\xBF[SERVER]\r\nNAME=Нагрузка\r\n";
    IniFile ini(m_path);
    EXPECT_EQ(ini.readSections(), std::vector<std::string>{"SERVER"});
    EXPECT_EQ(ini.readString("server", "name", "?"), "Нагрузка");
    ASSERT_TRUE(ini.writeInteger("SERVER", "PORT", 5));
    EXPECT_EQ(fileBytes(), "\xEF\xBB\xBF[SERVER]\r\nNAME=Нагрузка\r\nPORT=5\r\n");
}

// What the first match leaves unread, for a reader to name: every key of a later block of a
// section, and a later copy of a key in the block that is read, each with what is read instead.
TEST_F(IniFileTest, UnreadKeysAreTheOnesTheFirstMatchPassesOver)
{
    writeFile("[A]\nk=1\nK = 2\nj=3\n[B]\nk=4\n[a]\nk=5\n; c\nz=\"6\"\n[a]\n");
    const IniFile ini(m_path);
    using Unread = IniFile::UnreadKey;
    // UnreadKey declares no comparison of its own, so its six fields are compared as tuples. A
    // field added to the struct has to be added on both sides here, or a difference in it goes
    // unnoticed.
    const auto same = [](const Unread& a, const Unread& b) {
        return std::tie(a.line, a.readLine, a.laterBlock, a.section, a.key, a.value) ==
               std::tie(b.line, b.readLine, b.laterBlock, b.section, b.key, b.value);
    };
    const std::vector<Unread> want{
        {3, 2, false, "A", "K", "2"}, {8, 1, true, "a", "k", "5"}, {10, 1, true, "a", "z", "6"}};
    const std::vector<Unread> got = ini.unreadKeys();
    // Must stop the test on a mismatch, because the loop below indexes got by the size of want.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_TRUE(same(got[i], want[i])) << "line " << got[i].line;
}

TEST_F(IniFileTest, LinesOutsideSectionsAndOddHeadersAreTolerated)
{
    writeFile("orphan=1\n[ unterminated\nk=2\n[]\nz=3\n=novalue\n");
    IniFile ini(m_path);
    // A line ahead of the first header belongs to no section, not even to the one with the empty
    // name that [] opens further down.
    EXPECT_FALSE(ini.valueExists("", "orphan"));
    // A header without its closing bracket still opens a section, under the trimmed rest of the
    // line.
    EXPECT_EQ(ini.readInteger("unterminated", "k", 0), 2);
    EXPECT_EQ(ini.readInteger("", "z", 0), 3);
}

TEST_F(IniFileTest, ManyWritesLeaveTheSameAnswersAsAFreshRead)
{
    writeFile("[A]\nk=1\nk=dup\n[B]\n; c\nx=1\n[a]\nz=9\n");
    IniFile ini(m_path);
    // Mixes writes that replace a line, add a line or open a section with deletes that remove
    // lines, so that line positions held in memory have to move many times.
    for (int i = 0; i < 60; ++i) {
        const std::string section = i % 3 == 0 ? "A" : i % 3 == 1 ? "b" : "S" + std::to_string(i % 7);
        ini.writeInteger(section, "key" + std::to_string(i % 5), i);
        if (i % 4 == 0)
            ini.deleteKey("a", "k");
        // i is a multiple of 3 here, so section is A. At i = 0 the key to delete, key1, does not
        // exist yet; at i = 9 it is key0, which i = 0 wrote. Both kinds of delete are covered.
        if (i % 9 == 0)
            ini.deleteKey(section, "key" + std::to_string((i + 1) % 5));
    }
    // Builds its index from the saved file alone, while ini has kept its own through 60 rounds of
    // changes. A position left stale in ini shows up as a difference between the two.
    IniFile fresh(m_path);
    EXPECT_EQ(ini.readSections(), fresh.readSections());
    for (const std::string& section : fresh.readSections())
        EXPECT_EQ(ini.readSectionValues(section), fresh.readSectionValues(section)) << section;
    EXPECT_FALSE(fresh.valueExists("A", "k")); // one delete takes both copies of k
    EXPECT_FALSE(fresh.valueExists("A", "z")); // the later [a] block still does not count
}

TEST_F(IniFileTest, AWrittenOrDeletedKeyIsLeftOnceInItsSection)
{
    // Zone keys as a hand-edited file repeats them; a later [A] block is never read and stays.
    writeFile("[A]\nZONE_LIM_0=1\nx=0\nzone_lim_0=2\nZONE_LIM_1=3\nZONE_LIM_1=4\n[A]\nZONE_LIM_1=5\n");
    {
        IniFile ini(m_path);
        // Declared after ini on purpose: it holds a reference to ini and locals are destroyed in
        // reverse order, so ini is still alive when the batch ends. The checks inside the block
        // read changes held in memory; the file is compared after it.
        IniFile::Batch batch(ini);
        EXPECT_TRUE(ini.deleteKey("A", "ZONE_LIM_0"));
        EXPECT_FALSE(ini.valueExists("A", "ZONE_LIM_0"));
        EXPECT_TRUE(ini.writeInteger("A", "ZONE_LIM_1", 9));
        EXPECT_EQ(ini.readSectionValues("A"),
                  (std::vector<std::pair<std::string, std::string>>{{"x", "0"}, {"ZONE_LIM_1", "9"}}));
    }
    EXPECT_EQ(fileText(), "[A]\r\nx=0\r\nZONE_LIM_1=9\r\n[A]\r\nZONE_LIM_1=5\r\n");
}

TEST_F(IniFileTest, EveryByteValueSurvivesARewrite)
{
    // Line ends only as CR LF; every other byte value in a header, a key, a value and a comment,
    // Windows-1251's unassigned 0x98 among them.
    std::string others;
    // The counter is an int because an unsigned char could never reach 256 and the loop would not
    // end.
    for (int b = 0; b < 256; ++b)
        if (b != '\r' && b != '\n')
            others.push_back(static_cast<char>(b));
    // The v at both ends keeps trimming and quote removal away from the first and last bytes of
    // the run. The run itself holds an equals sign, a quote mark and a NUL, so the value has to
    // start after the first equals sign and must not stop at a NUL.
    const std::string bytes = "[S\x98]\r\nk\x98=v" + others + "v\r\n; " + others + "\r\n\r\n";
    {
        std::ofstream out(m_path, std::ios::binary);
        out << bytes;
    }
    {
        IniFile ini(m_path);
        // Byte 0x98 has no letter in Windows-1251 and is read as U+0098. The lookup uses a capital
        // K while the file has k, so the final comparison also shows that a write keeps the file's
        // spelling.
        const std::string value = ini.readString("S\u0098", "K\u0098", "");
        // Sizes are compared in UTF-8, where a Cyrillic letter takes two bytes, so the expected
        // text has to go through the same conversion.
        EXPECT_EQ(value.size(), platform::toUtf8("v" + others + "v", Codepage::Windows1251).size());
        ASSERT_TRUE(ini.writeString("S\u0098", "K\u0098", value));
    }
    EXPECT_EQ(fileBytes(), bytes);
}

TEST_F(IniFileTest, AFailedWriteLeavesFileAndAnswersAsTheyWere)
{
    writeFile("[A]\nk=1\n");
    // Takes write permission from the folder, not from the file, so a new file cannot be created
    // beside model.ini.
    fs::permissions(m_dir, fs::perms::owner_read | fs::perms::owner_exec);
    IniFile ini(m_path);
    const bool written = ini.writeInteger("A", "k", 2);
    // Restored before any check or skip can leave the test, since the folder has to be writable
    // again for its contents to be removed.
    fs::permissions(m_dir, fs::perms::owner_all);
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into a read-only folder";
    EXPECT_FALSE(written);
    EXPECT_TRUE(ini.writeFailed());
    // The 2 that could not be saved is dropped from memory as well, so the object does not answer
    // with a value the disk lacks.
    EXPECT_EQ(ini.readInteger("A", "k", 0), 1);
    // Counts the folder's entries: only model.ini may be there.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
}

TEST_F(IniFileTest, AWriteThatCannotReplaceTheFileLeavesNoTemporaryBehind)
{
    // A regular file cannot be renamed over a folder, not even by root, so this failure needs no
    // skip. The inner folder shows afterwards that the obstacle was left whole.
    fs::create_directories(fs::path(m_path) / "inside"); // a folder where the file should be
    IniFile ini(m_path);
    EXPECT_FALSE(ini.writeInteger("A", "k", 2));
    EXPECT_TRUE(ini.writeFailed());
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
    EXPECT_TRUE(fs::is_directory(fs::path(m_path) / "inside"));
}

TEST_F(IniFileTest, RewritingKeepsTheFilesPermissions)
{
    writeFile("[A]\nk=1\n");
    // Mode 0640 differs from 0644, which a new file gets under the common umask 022, and from the
    // 0600 of mkstemp, so the check cannot pass merely because a new file got its default mode.
    fs::permissions(m_path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    IniFile ini(m_path);
    ASSERT_TRUE(ini.writeInteger("A", "k", 2));
    EXPECT_EQ(fs::status(m_path).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// A read-only file is not written, also by root, as the profile functions refuse it; a file of
// another owner keeps its owner where the writer may give it back (root).
TEST_F(IniFileTest, AReadOnlyFileIsRefusedAndAnotherOwnersFileKeepsItsOwner)
{
    writeFile("[A]\nk=1\n");
    // The folder stays writable, so replacing the file would succeed. The refusal therefore has to
    // come from the file's own missing write permission, and for root from its mode bits, as the
    // system would let root write.
    fs::permissions(m_path, fs::perms::owner_read | fs::perms::group_read);
    IniFile readOnly(m_path);
    EXPECT_FALSE(readOnly.writeInteger("A", "k", 2));
    EXPECT_EQ(readOnly.writeError(), EACCES);
    // The ends are still bare LF, so the file was not even rewritten with its old content.
    EXPECT_EQ(fileText(), "[A]\nk=1\n");
    if (::geteuid() != 0)
        GTEST_SKIP() << "a file of another owner needs root to be made";
    constexpr uid_t kNobody = 65534;
    // The owner's write bit has to come back first, or the next write would be refused as the one
    // above was.
    fs::permissions(m_path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_EQ(::chown(m_path.c_str(), kNobody, kNobody), 0);
    IniFile nobodys(m_path);
    ASSERT_TRUE(nobodys.writeInteger("A", "k", 3));
    struct stat status {};
    ASSERT_EQ(::stat(m_path.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, kNobody);
    EXPECT_EQ(status.st_gid, kNobody);
    EXPECT_EQ(nobodys.readInteger("A", "k", 0), 3);
}

// A write through a link goes to the file it names: the link stays, later reads through it or of
// the file itself see the change, and the file keeps its permissions.
TEST_F(IniFileTest, WritesThroughSymbolicLinksReachTheFileTheyName)
{
    fs::create_directories(m_dir / "real");
    const std::string real = m_tempDir.file("real/model.ini");
    testsupport::writeWindows1251File(real, "[A]\nk=1\n");
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // A relative target counts from the folder that holds the link, not from the working
    // directory, so a writer that follows links itself has to join the two.
    fs::create_symlink("real/model.ini", m_dir / "link.ini");
    fs::create_symlink(m_dir / "link.ini", m_dir / "second.ini"); // a chain of two, the last absolute
    // Its target does not exist yet; a write through it has to create later.ini inside real and
    // leave the link in place.
    fs::create_symlink("real/later.ini", m_dir / "dangling.ini");

    for (const char* name : {"link.ini", "second.ini"}) {
        SCOPED_TRACE(name);
        IniFile ini(m_tempDir.file(name));
        ASSERT_EQ(ini.readInteger("A", "k", 0), 1);
        ASSERT_TRUE(ini.writeInteger("A", "k", 2));
        EXPECT_TRUE(fs::is_symlink(m_tempDir.file(name)));
        // Opens the target anew, since an object made before the write would still hold the old
        // value.
        EXPECT_EQ(IniFile(real).readInteger("A", "k", 0), 2);
        EXPECT_EQ(IniFile(m_tempDir.file(name)).readInteger("A", "k", 0), 2);
        EXPECT_EQ(fs::status(real).permissions(),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        // Puts 1 back so that the next link starts from the value the loop asserts at its top.
        ASSERT_TRUE(ini.writeInteger("A", "k", 1));
    }
    IniFile dangling(m_tempDir.file("dangling.ini"));
    ASSERT_TRUE(dangling.writeInteger("B", "x", 3));
    EXPECT_TRUE(fs::is_symlink(m_tempDir.file("dangling.ini")));
    EXPECT_EQ(IniFile(m_tempDir.file("real/later.ini")).readInteger("B", "x", 0), 3);
    // The two entries are model.ini and later.ini; a temporary left beside the target would make
    // three.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir / "real"), fs::directory_iterator()), 2)
        << "no temporary left";
    // The four are the folder real and the three links. The fixture's own model.ini is never
    // written in this test.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 4);
}

} // namespace
