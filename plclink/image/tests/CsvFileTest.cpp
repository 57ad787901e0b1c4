/*
 * Reads CSV values into a memory image and checks the bytes, the lengths and the CRC that come
 * out. Most tests build their settings with settings() and pass text to ReadCsvText, which returns
 * the image, the area and the updated area options in one CsvImage. The PLC parameter test instead
 * runs ReadCsvFile, which works on the global image and options and writes an H86 file. The
 * settings are made from global state, so a test that moves an area has to do so before it calls
 * settings().
 */
#include "plclink/image/files/CsvFile.h"
#include "plclink/image/files/H86Reader.h"
#include "plclink/image/files/ImageCrc.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/WholeFileRead.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/services/MemoryImage.h"
#include "plclink/testing/FreshStateTest.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

namespace plclink {
namespace {

class CsvFileTest : public test::FreshStateTest {
protected:
    // The image is global, so it is emptied before a test reads into it or compares its bytes.
    CsvFileTest() { ClearImage(); }

    static CsvReadSettings settings(std::uint8_t variant, bool withCrc)
    {
        // The variant is set first because the values gathered on the next line depend on it, such
        // as the CRC word size.
        gProtocolVariant = static_cast<ProtocolVariant>(variant);
        return {CurrentMemoryMap(), gFileAreas, gProtocolVariant, CrcWordSizeOf(gProtocolVariant), ";", withCrc};
    }

    // The bytes the reading put into the area from offset 0.
    static ByteArray bytesOf(const CsvImage& read, std::size_t count)
    {
        ByteArray bytes;
        for (std::size_t i = 0; i < count; ++i)
            bytes.push_back(read.image.byteAt(read.area, static_cast<std::int64_t>(i)));
        return bytes;
    }
};

TEST_F(CsvFileTest, EveryTypeHasItsBytesAndAlignment)
{
    struct Case {
        const char* name;
        std::uint8_t variant;
        std::string data;
        ByteArray want;
    };
    // Alignment depends on the variant: after a BOOL at 0, a REAL starts at 4 in variant 3 but at
    // 2 in variant 2. Values are stored low byte first, so 300, which is 12Ch, becomes 2C 01, and
    // 1.5, which is 3FC00000h, becomes 00 00 C0 3F. In the last case the lines with two fields, an
    // empty value or an empty type take no space, so 9 lands at offset 0.
    const Case cases[] = {
        {"BOOL and REAL in variant 3", 3, "a;1;BOOL\nb;1.5;REAL", {1, 0, 0, 0, 0, 0, 0xC0, 0x3F}},
        {"BOOL and REAL in variant 2", 2, "a;1;BOOL\nb;1.5;REAL", {1, 0, 0, 0, 0xC0, 0x3F}},
        {"WORD after BOOL, variant 1", 1, "a;1;BOOL\nb;300;WORD", {1, 0, 0x2C, 0x01}},
        {"WORD after BOOL, variant 3", 3, "a;1;BOOL\nb;300;WORD", {1, 0, 0x2C, 0x01}},
        {"INT -1", 2, "a;-1;INT", {0xFF, 0xFF}},
        {"DINT -1", 2, "a;-1;DINT", {0xFF, 0xFF, 0xFF, 0xFF}},
        {"REAL with a decimal comma", 2, "a;2,5;REAL", {0x00, 0x00, 0x20, 0x40}},
        {"BOOL written TRUE reads as 0", 2, "a;TRUE;BOOL", {0}},
        {"BOOL 2", 2, "a;2;BOOL", {1}},
        {"BOOL below 0", 2, "a;-3;BOOL", {0}},
        {"STRING", 2, "a;abc;STRING", {0x61, 0x62, 0x63, 0}},
        {"STRING keeps its comma", 2, "a;1,5;STRING", {'1', ',', '5', 0}},
        {"BYTE rounds halves to even", 2, "a;2.5;BYTE\nb;3.5;BYTE\nc; 255;BYTE", {2, 4, 255}},
        {"hex values", 2, "a;&H1234;WORD\nb;&HFFFFFFFF;DWORD", {0x34, 0x12, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"TIME in milliseconds", 3, "a;1000;TIME", {0xE8, 0x03, 0, 0}},
        {"type words in any case", 2, "a;7;byte\nb;8;Word", {7, 0, 8, 0}},
        {"skipped lines", 2, "only;two\na;;BYTE\nb;5;\n\nc;9;BYTE", {9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CsvImage read = ReadCsvText("heading\nGox Data at 70000\n" + c.data + "\n", settings(c.variant, false));
        EXPECT_FALSE(read.error);
        EXPECT_EQ(read.area, maUserFlash);
        EXPECT_EQ(bytesOf(read, c.want.size()), c.want);
        // Filler bytes count towards the length: a BOOL and a REAL in variant 3 make 1 + 3 + 4 =
        // 8.
        EXPECT_EQ(read.areas[faUserFlash].Length, double(c.want.size()));
        EXPECT_EQ(read.areas[faUserFlash].StartAddress, 0x70000);
        EXPECT_EQ(read.areas[faUserFlash].CrcText, "");
    }
}

TEST_F(CsvFileTest, WithCrcTheAreaGetsItsCrcWordBehindTheData)
{
    const CsvImage read = ReadCsvText("GOXDATAAT 70000\na;1;BOOL\nb;1.5;REAL\n", settings(3, true));
    const ByteArray data{1, 0, 0, 0, 0, 0, 0xC0, 0x3F};
    // Variant 3 has a CRC word of 4 bytes, stored low byte first behind the 8 data bytes, which
    // makes a length of 12. CrcText shows the bytes in that stored order.
    const auto crc = static_cast<std::uint32_t>(ImageCrcOfBytes(data, 4));
    const ByteArray word{std::uint8_t(crc), std::uint8_t(crc >> 8), std::uint8_t(crc >> 16), std::uint8_t(crc >> 24)};
    ByteArray want = data;
    want.insert(want.end(), word.begin(), word.end());
    EXPECT_EQ(bytesOf(read, 12), want);
    EXPECT_EQ(read.areas[faUserFlash].Length, 12);
    EXPECT_EQ(read.areas[faUserFlash].CrcText, BytesToHexString(word));
}

TEST_F(CsvFileTest, BlocksMoveTheWritePositionWithinTheirArea)
{
    const CsvImage read = ReadCsvText("GOXDATAAT70000\na;1;BYTE\nGOXDATAAT70010\nb;2;BYTE\n", settings(2, false));
    EXPECT_FALSE(read.error);
    // The second block starts at 70010h - 70000h = 10h. The gap stays out of the runs but counts
    // in the length, which reaches to the last byte written: 10h + 1 = 11h.
    EXPECT_EQ(read.image.runs(), (std::vector<ImageRun>{{maUserFlash, 0, {1}}, {maUserFlash, 0x10, {2}}}));
    EXPECT_EQ(read.areas[faUserFlash].Length, 0x11);
}

TEST_F(CsvFileTest, OldEepromAddressInTheEarlierVariants)
{
    // Address FF0000 is taken as the EEPROM in variant 2, and the area then reports F0000000 as
    // its start. In variant 3 the same address lies in no area.
    const CsvImage old = ReadCsvText("GOXDATAATFF0000\na;1;BYTE\n", settings(2, false));
    EXPECT_FALSE(old.error);
    EXPECT_EQ(old.area, maEeprom);
    EXPECT_EQ(old.areas[faEeprom].StartAddress, 0xF0000000);
    const CsvImage tricore = ReadCsvText("GOXDATAATFF0000\na;1;BYTE\n", settings(3, false));
    ASSERT_TRUE(tricore.error);
    EXPECT_EQ(tricore.error->kind, ImageFileError::Kind::UnknownArea);
}

TEST_F(CsvFileTest, BadFilesStopAtTheirLineAndKeepWhatCameBefore)
{
    // The area is made larger than its image buffer, so that 80000h still belongs to it while the
    // bytes behind offset 10000h have no room.
    gUserFlashArea = {0x70000, 0x20000};
    using Kind = ImageFileError::Kind;
    struct Case {
        const char* name;
        std::string text;
        ImageFileError error;
        double length;
    };
    const Case cases[] = {
        {"type word not in the table", "GOXDATAAT70000\na;1;BYTE\nb;1;LREAL\nc;1;BYTE", {Kind::UnknownType, 3}, 1},
        {"block below the first", "GOXDATAAT70010\na;1;BYTE\nGOXDATAAT70000\nb;1;BYTE", {Kind::BlockOutOfOrder, 3}, 1},
        {"block in another area",
         "GOXDATAAT70000\na;1;BYTE\nGOXDATAATF0000000\nb;1;BYTE",
         {Kind::BlockOutOfOrder, 3},
         1},
        {"block in no area", "GOXDATAATA0000\na;1;BYTE", {Kind::UnknownArea, 1}, 0},
        {"BYTE out of range", "GOXDATAAT70000\na;256;BYTE", {Kind::ValueOutOfRange, 2}, 0},
        // The user-flash buffer ends after offset 10000h.
        {"data past the buffer",
         "GOXDATAAT70000\nGOXDATAAT80000\na;1;BYTE\nb;2;BYTE",
         {Kind::BeyondBuffer, 4},
         0x10001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CsvImage read = ReadCsvText(c.text, settings(2, false));
        ASSERT_TRUE(read.error);
        EXPECT_EQ(*read.error, c.error);
        EXPECT_EQ(read.areas[faUserFlash].Length, c.length);
        for (const ImageRun& run : read.image.runs())
            EXPECT_LE(run.offset + run.bytes.size(), ImageBufferSize(run.area));
    }
}

TEST_F(CsvFileTest, PlcParameterFileFillsItsAreaAndIsWrittenAsH86)
{
    const testsupport::TempDir dir("image_csv");
    std::string path = dir.write("PARAM.CSV", "GOXDATAAT D8018000\nspeed;1200;WORD\nname;QX;STRING\n");
    gPlcParameterFile.Enabled = true;
    // The path is passed by reference and comes back naming the H86 file written beside the CSV
    // file.
    ASSERT_TRUE(ReadCsvFile(InstalledFeedback(), gProtocolVariant, path));
    EXPECT_EQ(path, dir.file("PARAM.H86"));
    EXPECT_EQ(gPlcParameterFile.Length, 0x1000);
    EXPECT_EQ(gPlcParameterFile.StartAddress, 0xD8018000);
    const ByteArray area = ReadImageBytes(maPlcParameter, 0, 0x1000);
    // 1200 is 4B0h, stored as B0 04, and the string follows at offset 2 with its terminator. The
    // CRC word sits in the last two bytes of the 1000h area, not directly behind the values.
    EXPECT_EQ(ByteArray(area.begin(), area.begin() + 5), (ByteArray{0xB0, 0x04, 'Q', 'X', 0}));
    EXPECT_EQ(CheckStoredCrc(area, 2), CrcCheck::Passed);
    EXPECT_EQ(gPlcParameterFile.CrcText, BytesToHexString(ByteArray(area.end() - 2, area.end())));

    // The H86 file holds the whole area.
    ClearImage();
    H86ReadSettings h86 = CurrentH86ReadSettings(gProtocolVariant);
    const H86Image written = ReadH86Text(*ReadFileWhole(path), h86);
    EXPECT_FALSE(written.error);
    // A single run from offset 0 shows that the file has no gaps, the unused part of the area
    // included.
    EXPECT_EQ(written.image.runs(), (std::vector<ImageRun>{{maPlcParameter, 0, area}}));
}

// PLC parameter data fill their whole area, which must then fit the area's image buffer.
TEST_F(CsvFileTest, APlcParameterAreaLargerThanItsBufferIsRefused)
{
    for (const bool withCrc : {false, true}) {
        SCOPED_TRACE(withCrc);
        CsvReadSettings read = settings(3, withCrc);
        // The size is set 1000h beyond the buffer. Both CRC settings are tried because the refusal
        // must not depend on a CRC word being placed at the area's end.
        read.map.plcParameter.Size = ImageBufferSize(maPlcParameter) + 0x1000;
        const CsvImage image = ReadCsvText("GOXDATAAT D8018000\nspeed;1200;WORD\n", read);
        ASSERT_TRUE(image.error);
        EXPECT_EQ(image.error->kind, ImageFileError::Kind::BeyondBuffer);
        EXPECT_LE(image.areas[faPlcParameter].Length, ImageBufferSize(maPlcParameter));
    }
}

TEST_F(CsvFileTest, VariantThreeFlashDataGoToTheDataFlashOption)
{
    gFileFlashArea = {0x50000, 0x1000};
    CsvReadSettings read = settings(3, false);
    // The options start the opposite way round from the expected result, so the test sees the
    // reading switch the data flash on and the file flash off.
    read.areas[faFileFlash].Enabled = true;
    read.areas[faDataFlash].Enabled = false;
    const CsvImage image = ReadCsvText("GOXDATAAT50000\na;1;BYTE\n", read);
    EXPECT_EQ(image.area, maDataFlash);
    EXPECT_TRUE(image.areas[faDataFlash].Enabled);
    EXPECT_FALSE(image.areas[faFileFlash].Enabled);
    EXPECT_EQ(image.areas[faDataFlash].Length, 1);
}

} // namespace
} // namespace plclink
