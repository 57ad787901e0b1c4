// The bytes of a recording file, laid out field by field.
#include "monitor/core/records/format/DataFile.h"
#include "monitor/core/records/format/StorageLayout.h"
#include "monitor/core/records/format/Utf16Text.h"
#include "monitor/testing/FormatFixture.h"

#include <gtest/gtest.h>

namespace monitor::records::test {
namespace {

// Puts the number together from the highest byte down, so the result does not depend on the byte
// order of the machine running the test. The bytes 0C 04 00 00 give 0x040C, which is 1036. The
// string must hold four bytes from the offset on.
std::uint32_t le32(const std::string& bytes, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(bytes[at + std::size_t(i)]);
    return v;
}

// Builds the expected text bytes without the code under test: low byte first, two bytes for each
// code unit and no terminator.
std::string utf16le(std::u16string_view text)
{
    std::string bytes;
    for (char16_t u : text) {
        bytes += char(u & 0xFF);
        bytes += char(u >> 8);
    }
    return bytes;
}

TEST(StorageLayout, SmallFileHasGoldenBytesAtEveryOffset)
{
    testsupport::TempDir dir("records_layout");
    RecordsModel m(dir, {{3, "Давление", "FLOAT", "бар"}, {7, "Счётчик", "INT16", ""}});
    ChannelTable table;
    table.count = 2;
    table.entries[0] = ChannelOf(m.param(3));
    table.entries[1] = ChannelOf(m.param(7));
    const std::string path = dir.file("small.strg");
    ASSERT_TRUE(CreateDataFile(path, table));

    stc_storage_record record;
    record.Time = 0x01020304;
    record.Date = 735'599;
    // Values are raw 32-bit patterns; the channel's type says how to read them. A FLOAT goes in as
    // its bits, and the INT16 -1 of the next line as 0xFFFF with the upper half zero.
    record.Values[0] = 0x40490FDB; // 3.1415927f
    record.Values[1] = 0xFFFF;
    ASSERT_EQ(AppendRecord(path, record), 1u);

    const std::string bytes = readBytes(path);
    // 65,552 is the 16-byte header plus 256 entries of 256 bytes. A record is 1036 bytes: two
    // marker bytes, time and date at 4 each, 256 values of 4, and two closing marker bytes.
    ASSERT_EQ(bytes.size(), 65'552u + 1036u);
    // Header: four marker bytes, the channel count 2, the record size 0x040C and the record count
    // 1. The explicit length is needed because the literal contains zero bytes, at which it would
    // otherwise end.
    EXPECT_EQ(bytes.substr(0, 16), std::string("\xCC\xCC\xCC\xCC\x02\0\0\0\x0C\x04\0\0\x01\0\0\0", 16));

    // Entry 0 at 16: Id, ValType (FLOAT is 7), the name at 24 and the unit at 256, zero-filled.
    EXPECT_EQ(le32(bytes, 16), 3u);
    EXPECT_EQ(le32(bytes, 20), 7u);
    const std::string name = utf16le(u"Давление");
    // The entry starts at 16 and its name 8 bytes further on. The field runs to the unit at 240
    // within the entry, so it is 232 bytes or 116 code units, and the eight letters here take 16
    // of them.
    EXPECT_EQ(bytes.substr(24, name.size()), name);
    EXPECT_EQ(bytes.substr(24 + name.size(), 232 - name.size()), std::string(232 - name.size(), '\0'));
    const std::string unit = utf16le(u"бар");
    EXPECT_EQ(bytes.substr(16 + 240, unit.size()), unit);
    EXPECT_EQ(bytes.substr(16 + 240 + unit.size(), 16 - unit.size()), std::string(16 - unit.size(), '\0'));
    // Entry 1 at 272: INT16 is 2, no unit.
    EXPECT_EQ(le32(bytes, 272), 7u);
    EXPECT_EQ(le32(bytes, 276), 2u);
    EXPECT_EQ(bytes.substr(272 + 240, 16), std::string(16, '\0'));
    // Entries 2..255 are zero bytes.
    EXPECT_EQ(bytes.substr(16 + 2 * 256, 254 * 256), std::string(254 * 256, '\0'));

    // The record at 65,552: markers, packed 32-bit fields at 2, 6, 10, 14, then zeros.
    const std::size_t r = 65'552;
    EXPECT_EQ(bytes.substr(r, 2), "\xCC\xCC");
    EXPECT_EQ(bytes.substr(r + 2, 4), "\x04\x03\x02\x01");
    EXPECT_EQ(le32(bytes, r + 6), 735'599u);
    EXPECT_EQ(bytes.substr(r + 10, 4), "\xDB\x0F\x49\x40");
    EXPECT_EQ(le32(bytes, r + 14), 0xFFFFu);
    // Two values of the 256 were set, so 254 remain: 18 + 254 * 4 = 1034, where the closing marker
    // begins.
    EXPECT_EQ(bytes.substr(r + 18, 254 * 4), std::string(254 * 4, '\0'));
    EXPECT_EQ(bytes.substr(r + 1034, 2), "\x55\x55");
}

TEST(StorageLayout, FullBlackBoxFileIs376352Bytes)
{
    testsupport::TempDir dir("records_layout");
    const std::string path = dir.file("0_File.strg");
    ASSERT_TRUE(CreateDataFile(path, ChannelTable{}));
    EXPECT_EQ(readBytes(path).size(), 65'552u);
    // AppendRecord returns the record count after the append, so the loop starts at 1. The total
    // is 65,552 + 300 * 1036 = 376,352.
    for (std::uint32_t i = 1; i <= 300; ++i)
        ASSERT_EQ(AppendRecord(path, stc_storage_record{}), i);
    EXPECT_EQ(readBytes(path).size(), 376'352u);
    EXPECT_EQ(DataFileSize(300), 376'352u);
}

TEST(StorageLayout, ChannelEntriesCutNamesAndUnitsAndNameTheUnnamed)
{
    testsupport::TempDir dir("records_layout");
    std::string longName;
    // One-byte and two-byte UTF-8 letters alternate: 200 code units in 300 bytes. A cut that
    // counted bytes instead of UTF-16 units would give another length.
    for (int i = 0; i < 200; ++i)
        longName += i % 2 ? "я" : "z";
    RecordsModel m(dir, {{1, longName, "UINT8", "миллибар"}, {2, "", "NUMBER", "кПа"}});

    const stc_storage_channel cut = ChannelOf(m.param(1));
    // The field has 116 units and the last stays free for the terminator. In the same way the unit
    // field of 8 keeps 7 letters of the eight-letter unit.
    EXPECT_EQ(cut.Name.size(), 115u);
    EXPECT_EQ(cut.Name, utf8ToUtf16(longName).substr(0, 115));
    EXPECT_EQ(cut.Unit, u"миллиба");
    EXPECT_EQ(cut.ValType, 4);

    const stc_storage_channel unnamed = ChannelOf(m.param(2));
    EXPECT_EQ(unnamed.Name, u"Без имени");
    EXPECT_EQ(unnamed.ValType, -1); // a type name that is none of the eight

    // The table reads back as written, a character outside the basic plane (two code units) too.
    ChannelTable table;
    table.count = 3;
    table.entries[0] = cut;
    table.entries[1] = unnamed;
    table.entries[2] = {3, 0, u"a😀b", {}};
    const std::string bytes = EncodeChannelTable(table);
    ASSERT_EQ(bytes.size(), kChannelTableSize);
    const ChannelTable back =
        DecodeChannelTable(std::span<const std::uint8_t, kChannelTableSize>(
                               reinterpret_cast<const std::uint8_t*>(bytes.data()), kChannelTableSize),
                           3);
    EXPECT_EQ(back, table);
    EXPECT_EQ(utf16ToUtf8(back.entries[2].Name), "a😀b");
}

TEST(StorageLayout, FieldsFilledWithoutTerminatorReadAsTheyWriteBack)
{
    // Every unit of the name and unit fields set, as no terminator would leave them.
    std::string bytes(kChannelTableSize, '\0');
    // Starts at 8 to leave the id and type at zero. Setting the low byte of each pair and leaving
    // the high one zero makes every unit the letter x.
    for (std::size_t i = 8; i < kChannelEntrySize; i += 2)
        bytes[i] = 'x';
    // The span points into the string it is given and does not keep it alive. The temporary passed
    // further down lasts until the end of its full expression, which is long enough for the
    // decoding.
    const auto span = [](const std::string& b) {
        return std::span<const std::uint8_t, kChannelTableSize>(reinterpret_cast<const std::uint8_t*>(b.data()),
                                                                kChannelTableSize);
    };
    const ChannelTable table = DecodeChannelTable(span(bytes), 1);
    EXPECT_EQ(table.entries[0].Name, std::u16string(kNameUnits - 1, u'x'));
    EXPECT_EQ(table.entries[0].Unit, std::u16string(kUnitUnits - 1, u'x'));
    // Decoding stops one unit short of the full field, so writing the table back has room for a
    // terminator and a second reading gives the same table.
    EXPECT_EQ(DecodeChannelTable(span(EncodeChannelTable(table)), 1), table);
}

TEST(StorageLayout, CutNeverSplitsASurrogatePair)
{
    const std::u16string text = u"abc😀";
    // The text is five units, the last two being one surrogate pair. A limit of 4 would keep half
    // of the pair, so the cut steps back to 3.
    EXPECT_EQ(cutUtf16(text, 4), u"abc");
    EXPECT_EQ(cutUtf16(text, 5), text);
    // 0xFF can never begin a UTF-8 character and 0xC3 lacks its second byte; each bad byte becomes
    // one replacement character.
    EXPECT_EQ(utf8ToUtf16("\xFF\xC3"), u"\uFFFD\uFFFD");
}

} // namespace
} // namespace monitor::records::test
