// The CSV text: fields, the header, value texts by type, the file's bytes on disk.
#include "monitor/core/records/format/CsvExport.h"
#include "monitor/core/records/format/LocalTime.h"
#include "monitor/testing/FormatFixture.h"
#include "platform/codepage/Codepage.h"
#include "qel/model/ValueType.h"

#include <gtest/gtest.h>

namespace monitor::records::test {
namespace {

// Compares CSV texts and exported files with expected strings. The builders make channel tables
// and records in memory, and the first tests pass these straight to CsvField, WriteCsvHeader and
// WriteCsvRow. The later ones write a recording into a temporary folder with CreateDataFile and
// AppendRecord, run ExportCsv on it and read the CSV back. Expected file text is put together in
// UTF-8 and converted to Windows-1251 before the comparison.
stc_storage_channel channel(std::int32_t id, qel::TValType type, std::u16string name, std::u16string unit = {})
{
    return {id, type, std::move(name), std::move(unit)};
}

ChannelTable tableOf(std::vector<stc_storage_channel> channels)
{
    ChannelTable table;
    table.count = std::uint32_t(channels.size());
    std::copy(channels.begin(), channels.end(), table.entries.begin());
    return table;
}

// The stamp goes through LocalMsOf and StampAt, so a test gives calendar fields and the record
// holds a day number and milliseconds. Values not given stay zero; more than kMaxChannels would
// overrun the array.
stc_storage_record recordAt(const LocalDateTime& at, std::vector<std::uint32_t> values)
{
    stc_storage_record record;
    const StorageStamp stamp = StampAt(LocalMsOf(at));
    record.Time = stamp.Time;
    record.Date = stamp.Date;
    std::copy(values.begin(), values.end(), record.Values.begin());
    return record;
}

TEST(CsvExport, FieldsAreQuotedWithInnerQuotesDoubled)
{
    struct Case {
        std::string_view text;
        bool last;
        std::string_view field;
    };
    // The semicolon is part of the field and is left out after the last one. A semicolon inside
    // the text needs no more than the quotes around it.
    const Case cases[] = {
        {"abc", false, "\"abc\";"}, {"abc", true, "\"abc\""},
        {"", false, "\"\";"},       {"Клапан \"А\"", true, "\"Клапан \"\"А\"\"\""},
        {"a;b", false, "\"a;b\";"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CsvField(c.text, c.last), c.field);
    }
}

TEST(CsvExport, HeaderNamesEachChannelWithItsUnit)
{
    // A unit follows its name after a comma, within the same quotes; a channel with an empty unit
    // gets no comma.
    const ChannelTable table =
        tableOf({channel(1, qel::vtFloat, u"Давление", u"бар"), channel(2, qel::vtInt16, u"Без имени"),
                 channel(3, qel::vtBool, u"Насос \"1\"")});
    EXPECT_EQ(WriteCsvHeader(table), "\"Дата\";\"Время\";\"Давление,бар\";\"Без имени\";\"Насос \"\"1\"\"\"\r\n");
}

TEST(CsvExport, WithoutChannelsEveryLineEndsAfterTheTimeWithASemicolon)
{
    const ChannelTable none;
    EXPECT_EQ(WriteCsvHeader(none), "\"Дата\";\"Время\";\r\n");
    EXPECT_EQ(WriteCsvRow(none, recordAt({2015, 1, 1, 0, 0, 0, 0}, {})), "\"01.01.2015\";\"0:00:00\";\r\n");
}

TEST(CsvExport, ValuesAreWrittenByTheirChannelsTypes)
{
    const ChannelTable table = tableOf({
        channel(1, qel::vtFloat, u"f"),
        channel(2, qel::vtInt8, u"i8"),
        channel(3, qel::vtInt16, u"i16"),
        channel(4, qel::vtUInt16, u"u16"),
        channel(5, qel::vtBool, u"b"),
        channel(6, qel::vtInt32, u"i32"),
        channel(7, qel::vtUnknown, u"?"),
    });
    // The 8- and 16-bit types read only the low bits: 0xFF is -1 as int8, 0x18000 keeps 0x8000 and
    // gives -32768, 0x12345 keeps 0x2345 and gives 9029. Bool turns 7 into 1, and the unknown type
    // gives an empty field. The stamp's half second does not show in the time.
    const stc_storage_record record =
        recordAt({2015, 3, 7, 14, 5, 9, 500}, {qel::bitsFromFloat(-2.345f), 0xFF, 0x18000, 0x12345, 7, 0xFFFFFFFE, 5});
    EXPECT_EQ(WriteCsvRow(table, record),
              "\"07.03.2015\";\"14:05:09\";\"-2.35\";\"-1\";\"-32768\";\"9029\";\"1\";\"-2\";\"\"\r\n");
}

TEST(CsvExport, FileIsWindows1251NextToTheOperationFile)
{
    testsupport::TempDir dir("records_csv");
    const ChannelTable table = tableOf({channel(1, qel::vtUInt8, u"Обороты", u"об/мин")});
    const std::string path = dir.file("2015_01_01_00_00_00_000.jom");
    ASSERT_TRUE(CreateDataFile(path, table));
    AppendRecord(path, recordAt({2015, 1, 1, 8, 0, 0, 0}, {12}));
    AppendRecord(path, recordAt({2015, 1, 1, 8, 0, 1, 0}, {13}));
    // Far longer than the new text, so bytes left over from it would show in the comparison.
    dir.write("2015_01_01_00_00_00_000.csv", std::string(100'000, 'x')); // an older export is replaced

    EXPECT_EQ(ExportCsv(path), dir.file("2015_01_01_00_00_00_000.csv"));
    const std::string expected = "\"Дата\";\"Время\";\"Обороты,об/мин\"\r\n"
                                 "\"01.01.2015\";\"8:00:00\";\"12\"\r\n"
                                 "\"01.01.2015\";\"8:00:01\";\"13\"\r\n";
    EXPECT_EQ(readBytes(dir.file("2015_01_01_00_00_00_000.csv")),
              platform::fromUtf8(expected, platform::Codepage::Windows1251));
}

// The export goes through a file of its own beside the CSV: what stood beside it, under whatever name,
// stays as it was.
TEST(CsvExport, NoFileBesideTheExportIsTouched)
{
    testsupport::TempDir dir("records_csv");
    const std::string path = dir.file("2015_01_01_00_00_00_000.jom");
    ASSERT_TRUE(CreateDataFile(path, tableOf({channel(1, qel::vtUInt8, u"n")})));
    AppendRecord(path, recordAt({2015, 1, 1, 8, 0, 0, 0}, {12}));
    // The export has to work under a name that is free: taking this one would change its text or
    // remove the file.
    const std::string mine = dir.write("2015_01_01_00_00_00_000.csv.part", "mine");

    ASSERT_EQ(ExportCsv(path), dir.file("2015_01_01_00_00_00_000.csv"));
    EXPECT_EQ(readBytes(mine), "mine");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 3)
        << "the recording, the CSV and the file that stood there";
}

TEST(CsvExport, EachLineOfAFileCarriesItsRecordsOwnDateAcrossMidnightAndBack)
{
    testsupport::TempDir dir("records_csv");
    const ChannelTable table = tableOf({channel(1, qel::vtInt16, u"n")});
    const std::string path = dir.file("2015_01_01_00_00_00_000.jom");
    ASSERT_TRUE(CreateDataFile(path, table));
    // The third stamp goes back over midnight and the last one jumps to a leap day, so a date text
    // kept from an earlier line would be caught in either direction.
    const LocalDateTime stamps[] = {{2015, 1, 1, 23, 59, 59, 0},
                                    {2015, 1, 2, 0, 0, 0, 0},
                                    {2015, 1, 1, 23, 59, 59, 500},
                                    {2016, 2, 29, 12, 0, 0, 0}};
    std::string expected = "\"Дата\";\"Время\";\"n\"\r\n";
    std::uint32_t n = 0;
    for (const LocalDateTime& at : stamps) {
        const stc_storage_record record = recordAt(at, {n++});
        AppendRecord(path, record);
        // The rows come from WriteCsvRow itself, so the file comparison shows only that the two
        // agree; the searches at the end tie the dates to fixed texts.
        expected += WriteCsvRow(table, record);
    }
    ASSERT_EQ(ExportCsv(path), dir.file("2015_01_01_00_00_00_000.csv"));
    EXPECT_EQ(readBytes(dir.file("2015_01_01_00_00_00_000.csv")),
              platform::fromUtf8(expected, platform::Codepage::Windows1251));
    EXPECT_NE(expected.find("\"02.01.2015\";\"0:00:00\""), std::string::npos);
    EXPECT_NE(expected.find("\"29.02.2016\";\"12:00:00\""), std::string::npos);
}

TEST(CsvExport, NothingIsWrittenForWhatIsNoRecordingFile)
{
    testsupport::TempDir dir("records_csv");
    // An empty path reports the failure, for a file of another kind as for a missing one.
    EXPECT_EQ(ExportCsv(dir.write("bad.jom", "not a recording")), "");
    EXPECT_EQ(ExportCsv(dir.file("missing.jom")), "");
    EXPECT_FALSE(std::filesystem::exists(dir.file("bad.csv")));
}

} // namespace
} // namespace monitor::records::test
