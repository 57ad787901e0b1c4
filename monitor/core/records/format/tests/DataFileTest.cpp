// Files on disk: the validity rule, appending after a write the header never counted, reading.
#include "monitor/core/records/format/DataFile.h"
#include "monitor/testing/FormatFixture.h"
#include "testsupport/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

namespace monitor::records::test {
namespace {

// A file with one channel and the given number of records, record i holding value i.
std::string fileWithRecords(const testsupport::TempDir& dir, const std::string& name, std::uint32_t records,
                            std::uint32_t channels = 1)
{
    // Only the count is set; the entries stay empty, as these tests look at the header and the
    // records and not at names.
    ChannelTable table;
    table.count = channels;
    std::string path = dir.file(name);
    CreateDataFile(path, table);
    for (std::uint32_t i = 0; i < records; ++i) {
        stc_storage_record record;
        record.Values[0] = i;
        AppendRecord(path, record);
    }
    return path;
}

void patch(const std::string& path, std::size_t at, std::string_view bytes)
{
    // Opening for reading as well keeps the file's bytes, where out alone would empty it. This
    // mode does not create a missing file.
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(std::streamoff(at));
    file.write(bytes.data(), std::streamsize(bytes.size()));
}

TEST(DataFile, ValidityRule)
{
    testsupport::TempDir dir("records_file");
    struct Case {
        const char* name;
        std::function<std::string()> make;
        bool valid;
    };
    // Each make runs in the loop below and uses a file name of its own, so the cases share one
    // folder. In the hand-written headers 0C 04 00 00 is the record size 1036, low byte first, and
    // their lengths are given because the literals hold NULs. The case without channels is valid
    // although its header claims nine records that are not there.
    const std::vector<Case> cases{
        {"new file", [&] { return fileWithRecords(dir, "new", 0); }, true},
        {"whole records", [&] { return fileWithRecords(dir, "whole", 3); }, true},
        {"missing", [&] { return dir.file("missing"); }, false},
        {"header cut short", [&] { return dir.write("short", "\xCC\xCC\xCC\xCC\x01"); }, false},
        {"bad magic",
         [&] {
             std::string p = fileWithRecords(dir, "magic", 2);
             // Only the magic's fourth byte changes, so a check of fewer bytes would miss it.
             patch(p, 3, "\xCD");
             return p;
         },
         false},
        {"torn last record",
         [&] {
             std::string p = fileWithRecords(dir, "torn", 2);
             // Two records end at 65552 + 2 * 1036 = 67624; one byte less takes half of the last
             // end marker.
             std::filesystem::resize_file(p, DataFileSize(2) - 1);
             return p;
         },
         false},
        {"last record without end marker",
         [&] {
             std::string p = fileWithRecords(dir, "marker", 2);
             // The end marker then reads 0x5455 instead of 0x5555, in a file of full length.
             patch(p, DataFileSize(2) - 2, "\x55\x54");
             return p;
         },
         false},
        {"part of a record after the counted ones",
         [&] {
             std::string p = fileWithRecords(dir, "tail", 2);
             // 780 bytes are less than a record, and the header still counts two, so they do not
             // matter to validity.
             std::ofstream(p, std::ios::binary | std::ios::app) << std::string(780, '\xCC');
             return p;
         },
         true},
        {"counted record damaged, a whole one after it",
         [&] {
             std::string p = fileWithRecords(dir, "beyond", 3);
             // The record count is at offset 12. Lowering it from 3 to 2 makes the second record
             // the last counted one, and the next patch spoils its end marker. A check at the end
             // of the file would find the third record whole and pass.
             patch(p, 12, std::string("\x02\0\0\0", 4));
             patch(p, DataFileSize(2) - 1, "\x11");
             return p;
         },
         false},
        {"zero channels, anything after the header",
         [&] { return dir.write("nochannels", std::string("\xCC\xCC\xCC\xCC\0\0\0\0\x0C\x04\0\0\x09\0\0\0junk", 20)); },
         true},
        {"zero records, anything after the header",
         [&] { return dir.write("norecords", std::string("\xCC\xCC\xCC\xCC\x05\0\0\0\x0C\x04\0\0\0\0\0\0", 16)); },
         true},
        {"shorter than one record",
         [&] { return dir.write("tiny", std::string("\xCC\xCC\xCC\xCC\x01\0\0\0\x0C\x04\0\0\x01\0\0\0\xCC\xCC", 18)); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsValidDataFile(c.make()), c.valid);
    }
}

TEST(DataFile, AppendWritesOverARecordTheHeaderNeverCounted)
{
    testsupport::TempDir dir("records_file");
    const std::string path = fileWithRecords(dir, "orphan.jom", 2);
    // A record written before the power went, without its header update.
    {
        stc_storage_record orphan;
        orphan.Values[0] = 99;
        // Written without AppendRecord, which would count it: the file now holds three whole
        // records under a header that says two.
        const RecordBytes bytes = EncodeRecord(orphan);
        std::ofstream(path, std::ios::binary | std::ios::app)
            .write(reinterpret_cast<const char*>(bytes.data()), kRecordSize);
    }
    EXPECT_TRUE(IsValidDataFile(path));
    EXPECT_EQ(readRecords(path).size(), 2u);

    stc_storage_record next;
    next.Values[0] = 2;
    // The new record has to land at DataFileSize(2), where the counted records end, and the result
    // is the new count. Appending at the end of the file would leave four records' bytes.
    EXPECT_EQ(AppendRecord(path, next), 3u);
    EXPECT_EQ(readBytes(path).size(), DataFileSize(3));
    const auto records = readRecords(path);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[2].Values[0], 2u);
}

TEST(DataFile, OnlyATailAfterTheCountedRecordsIsCut)
{
    testsupport::TempDir dir("records_file");
    const std::string whole = fileWithRecords(dir, "whole", 2);
    EXPECT_FALSE(CutTornTail(whole));
    EXPECT_EQ(readBytes(whole).size(), DataFileSize(2));

    // A record write cut short by a power loss: the header still counts two.
    const std::string torn = fileWithRecords(dir, "torn", 2);
    std::ofstream(torn, std::ios::binary | std::ios::app) << std::string(500, '\xCC');
    EXPECT_TRUE(IsValidDataFile(torn)) << "valid up to the records its header counts";
    EXPECT_EQ(readRecords(torn).size(), 2u);
    EXPECT_TRUE(CutTornTail(torn));
    EXPECT_TRUE(IsValidDataFile(torn));
    EXPECT_EQ(readBytes(torn).size(), DataFileSize(2));

    // Damage within the counted records is no torn tail: the file stays as it is.
    const std::string damaged = fileWithRecords(dir, "damaged", 3);
    // The second record loses its end marker, and once the count is lowered to two, the third
    // record and 500 more bytes lie behind it. There is a tail to cut, but the counted records do
    // not pass.
    patch(damaged, DataFileSize(2) - 1, "\x11");
    std::ofstream(damaged, std::ios::binary | std::ios::app) << std::string(500, '\xCC');
    patch(damaged, 12, std::string("\x02\0\0\0", 4));
    const std::string before = readBytes(damaged);
    EXPECT_FALSE(CutTornTail(damaged));
    EXPECT_EQ(readBytes(damaged), before);
    // Longer than header and table together, which take 65552 bytes, so its contents and not its
    // size decide.
    EXPECT_FALSE(CutTornTail(dir.write("other", std::string(70'000, 'x'))));
}

TEST(DataFile, AppendRefusesWhatIsNoRecordingFile)
{
    testsupport::TempDir dir("records_file");
    // The length again exceeds header and table, and the bytes are compared afterwards to show
    // that a refused append writes nothing.
    const std::string text = dir.write("notes.jom", std::string(70'000, 'x'));
    EXPECT_FALSE(AppendRecord(text, stc_storage_record{}));
    EXPECT_EQ(readBytes(text), std::string(70'000, 'x'));
    EXPECT_FALSE(AppendRecord(dir.file("missing.jom"), stc_storage_record{}));
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing.jom")));
}

// A disk that fills: a record goes into the file whole or not at all, the header counts only what
// is there, the failure gives the system's reason, and the file takes records again once there is
// room. A file that cannot be made leaves nothing behind.
TEST(DataFile, OnAFullDiskARecordIsWrittenWholeOrNotAtAll)
{
    testsupport::TempDir dir("records_file");
    const std::string path = fileWithRecords(dir, "full.jom", 3);
    const std::string before = readBytes(path);
    stc_storage_record next;
    next.Values[0] = 3;
    {
        // Room for three records and half of a fourth, so the write fails partway through the
        // record. The limit holds for this block only, and the last append below has room again.
        testsupport::FileSizeLimit full(DataFileSize(3) + kRecordSize / 2);
        if (!full.ok())
            GTEST_SKIP() << "no file size limit can be set here";
        // The second try shows that the first left nothing behind that changes the outcome.
        for (int second = 0; second < 2; ++second) {
            SCOPED_TRACE(second);
            std::error_code error;
            EXPECT_FALSE(AppendRecord(path, next, error));
            EXPECT_EQ(error, std::errc::file_too_large);
            // Compared inside EXPECT_TRUE so that a failure does not print the file's 68660 bytes.
            EXPECT_TRUE(readBytes(path) == before) << "the file as it was";
            EXPECT_TRUE(IsValidDataFile(path));
        }
    }
    {
        // Half of header and table is 32776 bytes, so creation fails within the channel table.
        testsupport::FileSizeLimit full(kRecordsOffset / 2);
        ASSERT_TRUE(full.ok());
        std::error_code error;
        EXPECT_FALSE(CreateDataFile(dir.file("new.jom"), ChannelTable{}, error));
        EXPECT_EQ(error, std::errc::file_too_large);
        // The recording already at this path may give way only to a complete new file.
        EXPECT_FALSE(CreateDataFile(path, ChannelTable{}, error));
        EXPECT_TRUE(readBytes(path) == before) << "a file that is not replaced stays as it was";
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1)
        << "no part of a file left beside it";
    EXPECT_EQ(AppendRecord(path, next), 4u);
    const auto records = readRecords(path);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[3].Values[0], 3u);
    EXPECT_EQ(readBytes(path).size(), DataFileSize(4));
}

// A new recording file is made beside its place: what stood beside it, under whatever name, stays.
TEST(DataFile, NoFileBesideANewFileIsTouched)
{
    testsupport::TempDir dir("records_file");
    const std::string mine = dir.write("new.jom.part", "mine");
    ASSERT_TRUE(CreateDataFile(dir.file("new.jom"), ChannelTable{}));
    EXPECT_TRUE(IsValidDataFile(dir.file("new.jom")));
    EXPECT_EQ(readBytes(mine), "mine");
    // The new recording and the file that was there; a working file left behind would make three.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 2);
}

// What cannot be written says why: the system's reason, or that the file is of another kind.
TEST(DataFile, AFailedAppendSaysWhy)
{
    testsupport::TempDir dir("records_file");
    // Serves twice: as a file of another kind, and as a path component that is no folder.
    const std::string notes = dir.write("notes", "text");
    struct Case {
        const char* name;
        std::string path;
        std::string reason;
    };
    // The system's reasons are taken from error codes, as their wording depends on the platform;
    // the last text is the program's own. Comparing messages lets both kinds share one table.
    const Case cases[] = {
        {"missing", dir.file("missing.jom"), std::make_error_code(std::errc::no_such_file_or_directory).message()},
        {"through a file", notes + "/0_File.strg", std::make_error_code(std::errc::not_a_directory).message()},
        {"a folder", dir.path().string(), std::make_error_code(std::errc::is_a_directory).message()},
        {"another kind", notes, "не файл записи"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code error;
        EXPECT_FALSE(AppendRecord(c.path, stc_storage_record{}, error));
        EXPECT_EQ(error.message(), c.reason);
    }
}

TEST(DataFile, ReadingStopsAtTheCountOrTheEndOfTheFile)
{
    testsupport::TempDir dir("records_file");
    const std::string path = fileWithRecords(dir, "five", 5);
    // Count 3 with five records in the file: the count ends the reading.
    patch(path, 12, std::string("\x03\0\0\0", 4));
    EXPECT_EQ(readRecords(path).size(), 3u);
    // Count 9 with five records: now the end of the file does, and the fifth is still read in
    // full.
    patch(path, 12, std::string("\x09\0\0\0", 4));
    const auto records = readRecords(path);
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[4].Values[0], 4u);
}

} // namespace
} // namespace monitor::records::test
