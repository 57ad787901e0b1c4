/*
 * Feeds small hand-built H86 texts to the reader and checks where each byte lands, what the area
 * records say afterwards, and which error on which line ends a read. ReadH86Text works from a
 * settings object and hands back its own image, areas, map and info, while ReadH86File works from
 * the shared globals and fills the shared image. The settings are themselves drawn from the
 * globals, so a test changes the globals first and builds its settings after. Expected runs name
 * an image area, an offset from the base of that area and the bytes, in the order the file gives
 * them.
 */
#include "plclink/image/files/H86Lines.h"
#include "plclink/image/files/H86Reader.h"
#include "plclink/image/files/H86Writer.h"
#include "plclink/image/files/ImageCrc.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/services/MemoryImage.h"
#include "plclink/testing/FreshStateTest.h"
#include "plclink/testing/H86TestText.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cctype>

// Inside the tests' namespace, so that the H86 text helpers need no list of their names.
namespace plclink::test {
namespace {

// The tests assign shared globals such as gPlcParameterArea and gProtocolVariant directly and put
// none of them back, so each test has to start from fresh state.
class H86ReaderTest : public test::FreshStateTest {
protected:
    // Tests of ReadH86File look into the shared image with ReadImageRange, where bytes left from
    // an earlier read would pass for bytes of this one.
    H86ReaderTest() { ClearImage(); }

    // Settings for the present protocol variant with just the listed areas enabled. They are a
    // snapshot: a global changed after this call does not reach the settings already made.
    static H86ReadSettings settingsWith(std::initializer_list<FileAreaIndex> enabled)
    {
        H86ReadSettings settings = CurrentH86ReadSettings(gProtocolVariant);
        // This also switches off faAny, which would otherwise claim the data for itself and leave
        // the other records empty.
        for (FileArea& area : settings.areas)
            area.Enabled = false;
        for (const FileAreaIndex index : enabled)
            settings.areas[index].Enabled = true;
        return settings;
    }
};

TEST_F(H86ReaderTest, BaseRecordsPlaceTheDataRecordsThatFollow)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<ImageRun> runs;
    };
    // A new base replaces the old one and is not added to it: after segment 1000h (10000h) and
    // linear base 0007h, offset 0 is 70000h, the start of user flash, not 80000h. The odd segment
    // 1001h gives 10010h, so its byte lands 10h into the run-time system.
    const Case cases[] = {
        // 0001 0000h + 10h lies in the run-time system (10000h, 20000h long).
        {"linear base",
         h86({linearBase(0x0001), dataRecord(0x0010, {0xAA, 0xBB})}),
         {{maRuntimeSystem, 0x10, {0xAA, 0xBB}}}},
        // The segment 1000h is the address 1000h times 16.
        {"segment base", h86({segmentBase(0x1000), dataRecord(0x0020, {0xCC})}), {{maRuntimeSystem, 0x20, {0xCC}}}},
        {"segment base of an odd segment",
         h86({segmentBase(0x1001), dataRecord(0x0000, {0xCD})}),
         {{maRuntimeSystem, 0x10, {0xCD}}}},
        // A base record counts only with the address field 0000: the data stay at base 0, the bootloader.
        {"linear base at another address",
         h86({record(0x0010, 0x04, {0x00, 0x01}), dataRecord(0x0010, {0xEE})}),
         {{maBootloader, 0x10, {0xEE}}}},
        {"later base replaces the earlier",
         h86({segmentBase(0x1000), linearBase(0x0007), dataRecord(0, {1})}),
         {{maUserFlash, 0, {1}}}},
        // Start addresses and the end record change nothing; reading goes on after the end record.
        {"skipped records",
         h86({record(0, 0x03, {0, 0, 0, 0}), record(0, 0x05, {0, 0, 0, 0}), kEndRecord, linearBase(0x0001),
              dataRecord(0, {7})}),
         {{maRuntimeSystem, 0, {7}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // faDl covers both the bootloader and the run-time system, so a byte placed with the wrong
        // base still shows up in a run, under the wrong area or offset, instead of vanishing.
        const H86Image read = ReadH86Text(c.text, settingsWith({faDl, faUserFlash}));
        EXPECT_FALSE(read.error);
        EXPECT_EQ(read.image.runs(), c.runs);
    }
}

TEST_F(H86ReaderTest, EachAreaTakesTheBytesOfItsRangeAtOffsetsFromItsBase)
{
    // The PLC parameter case hits the last byte of this range: D8018FFFh less D8018000h is offset
    // FFFh.
    gPlcParameterArea = {0xD8018000, 0x1000};
    gFileFlashArea = {0x50000, 0x1000};
    // This range ends at 9F0FFh, yet in variant 3 the word behind it belongs to the area too, so
    // the case at 9F100h expects offset 100h.
    gVarRetainArea = {0x9F000, 0x100};
    struct Case {
        const char* name;
        std::uint8_t variant;
        // The absolute address is upper times 10000h plus address. The run-time system case is
        // 20004h, which less the base 10000h gives offset 10004h, so offsets may pass 64 KB.
        std::uint16_t upper;
        std::uint16_t address;
        // The file area record that is enabled and counts the byte, as against the image buffer in
        // the next field that stores it. They are not one to one, since faDl feeds several
        // buffers.
        FileAreaIndex area;
        MemoryArea code;
        std::uint32_t offset;
    };
    const Case cases[] = {
        {"bootloader", 2, 0x0000, 0x0100, faDl, maBootloader, 0x100},
        {"run-time system", 2, 0x0002, 0x0004, faDl, maRuntimeSystem, 0x10004},
        {"file flash", 2, 0x0005, 0x0040, faFileFlash, maFileFlash, 0x40},
        // In variant 3 the file flash is data flash by address, but its bytes stay in the file-flash buffer.
        {"file flash in variant 3", 3, 0x0005, 0x0040, faFileFlash, maFileFlash, 0x40},
        {"user flash", 2, 0x0007, 0x0123, faUserFlash, maUserFlash, 0x123},
        {"data flash", 2, 0x0007, 0xC002, faDataFlash, maDataFlash, 0x2},
        {"memory retain", 2, 0x0009, 0xE0FF, faMemRetain, maMemoryRetain, 0xFF},
        {"memory retain word of variant 3", 3, 0x0009, 0xE103, faMemRetain, maMemoryRetain, 0x103},
        {"var retain word of variant 3", 3, 0x0009, 0xF100, faVarRetain, maVarRetain, 0x100},
        {"EEPROM", 2, 0xF000, 0x1FFF, faEeprom, maEeprom, 0x1FFF},
        {"PLC parameters", 2, 0xD801, 0x8FFF, faPlcParameter, maPlcParameter, 0xFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before settingsWith, which reads gProtocolVariant when it is called.
        gProtocolVariant = static_cast<ProtocolVariant>(c.variant);
        const H86Image read =
            ReadH86Text(h86({linearBase(c.upper), dataRecord(c.address, {0x5A})}), settingsWith({c.area}));
        ASSERT_FALSE(read.error);
        EXPECT_EQ(read.image.runs(), (std::vector<ImageRun>{{c.code, c.offset, {0x5A}}}));
        EXPECT_EQ(read.areas[c.area].Length, 1);
        // The product is formed in double because D801h times 10000h does not fit a 32-bit int.
        EXPECT_EQ(read.areas[c.area].StartAddress, double(c.upper) * 0x10000 + c.address);
    }
}

TEST_F(H86ReaderTest, DataOutsideEveryEnabledRangeLeavesTheAreasEmpty)
{
    // User flash data while only the run-time system's record is enabled, and the retain word that only
    // variant 3 adds.
    const H86Image read =
        ReadH86Text(h86({linearBase(0x0007), dataRecord(0x0000, {1, 2}), linearBase(0x0009), dataRecord(0xE100, {3})}),
                    settingsWith({faDl, faMemRetain}));
    // Data that no enabled area wants are passed over silently; they are not an error.
    EXPECT_FALSE(read.error);
    EXPECT_TRUE(read.image.runs().empty());
    // An area without data is told by Length 0 together with the start address FFFFFFFFh. The loop
    // stops before faAny, whose record follows other rules.
    for (std::size_t i = faDl; i < faAny; ++i) {
        EXPECT_EQ(read.areas[i].Length, 0);
        EXPECT_EQ(read.areas[i].StartAddress, 0xFFFFFFFF);
    }
}

TEST_F(H86ReaderTest, RecordsAcrossARangeEdgeKeepTheBytesInside)
{
    // User flash is 70000h to 77FFFh.
    const H86Image read = ReadH86Text(
        h86({linearBase(0x0007), dataRecord(0x7FFE, {1, 2, 3, 4}), linearBase(0x0006), dataRecord(0xFFFE, {5, 6, 7})}),
        settingsWith({faUserFlash}));
    // The first record starts at 77FFEh, so 1 and 2 fit and 3 and 4 fall on 78000h and 78001h. The
    // second starts at 6FFFEh, so only its third byte reaches 70000h. The runs stay in file order
    // and are not sorted by offset.
    EXPECT_EQ(read.image.runs(), (std::vector<ImageRun>{{maUserFlash, 0x7FFE, {1, 2}}, {maUserFlash, 0, {7}}}));
    EXPECT_EQ(read.areas[faUserFlash].StartAddress, 0x70000);
    // Length is the span from the lowest to the highest byte taken, gaps included: 77FFFh - 70000h
    // + 1 = 8000h, though only three bytes were stored.
    EXPECT_EQ(read.areas[faUserFlash].Length, 0x8000);
}

TEST_F(H86ReaderTest, AnyFileModeNumbersEveryByteFromItsStartAddress)
{
    H86ReadSettings settings = settingsWith({faDl, faUserFlash, faAny});
    settings.areas[faAny].StartAddress = 0x60000;
    // Ends the range at 70003h, exactly on the last data byte of the text.
    settings.areas[faAny].Length = 0x10004;
    const H86Image read = ReadH86Text(
        h86({linearBase(0x0006), dataRecord(0x0000, {1, 2}), linearBase(0x0007), dataRecord(0x0002, {3, 4})}),
        settings);
    EXPECT_FALSE(read.error);
    // In this mode the whole file goes into the run-time system's buffer at the address less
    // 60000h. 70002h thus becomes offset 10002h, although by address it is user flash.
    EXPECT_EQ(read.image.runs(),
              (std::vector<ImageRun>{{maRuntimeSystem, 0, {1, 2}}, {maRuntimeSystem, 0x10002, {3, 4}}}));
    // The eight records take no data; gAnyFile keeps the caller's values and gets the last word.
    EXPECT_EQ(read.areas[faDl].Length, 0);
    EXPECT_EQ(read.areas[faUserFlash].Length, 0);
    EXPECT_EQ(read.areas[faAny].StartAddress, 0x60000);
    EXPECT_EQ(read.areas[faAny].Length, 0x10004);
    EXPECT_EQ(read.areas[faAny].CrcText, "0304");
}

TEST_F(H86ReaderTest, WrongChecksumStopsAfterThatLineWithTheAreasSoFar)
{
    std::string bad = dataRecord(0x0010, {3, 4});
    // The last character is the low digit of the checksum; swapping it for a different digit makes
    // the sum wrong whatever the right value was.
    bad.back() = bad.back() == '0' ? '1' : '0';
    const std::string text = h86({linearBase(0x0007), dataRecord(0x0000, {1, 2}), bad, dataRecord(0x0020, {5, 6})});
    const H86Image read = ReadH86Text(text, settingsWith({faUserFlash}));
    ASSERT_TRUE(read.error);
    // Lines are counted from 1, and the base record counts as one.
    EXPECT_EQ(*read.error, (ImageFileError{ImageFileError::Kind::BadChecksum, 3}));
    // The bad line is still read; the one after it is not.
    EXPECT_EQ(read.image.runs(), (std::vector<ImageRun>{{maUserFlash, 0, {1, 2}}, {maUserFlash, 0x10, {3, 4}}}));
    // The bytes 3 and 4 of the bad line count here as well: 70000h to 70011h is 12h bytes.
    EXPECT_EQ(read.areas[faUserFlash].Length, 0x12);
    EXPECT_EQ(read.areas[faUserFlash].CrcText, "0304");
}

// Hex digits in lower case, as other tools write them, read as in upper case: the same image, areas,
// identity and address range. A line still wrong is told by its number.
TEST_F(H86ReaderTest, LowerCaseDigitsReadAsUpperCase)
{
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF, which a plain char may hold.
    const auto lowered = [](std::string text) {
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    // The addresses and data are chosen to contain the digits A to F. 7CDEFh lies behind the end
    // of user flash, so the area keeps only the three bytes from 700ABh, while the address range,
    // which knows no areas, still reaches to 7CDEFh.
    const std::string upper = h86({MakeIdentityRecord("ABC"), linearBase(0x0007),
                                   dataRecord(0x00AB, {0xFE, 0xDC, 0xBA}), dataRecord(0xCDEF, {0x0F})});
    const std::string lower = lowered(upper);
    // Without a letter digit in the text, the comparisons below would compare it with itself and
    // prove nothing.
    ASSERT_NE(lower, upper);
    const H86Image expected = ReadH86Text(upper, settingsWith({faUserFlash}));
    const H86Image read = ReadH86Text(lower, settingsWith({faUserFlash}));
    EXPECT_FALSE(read.error);
    EXPECT_EQ(read.image.runs(), expected.image.runs());
    EXPECT_EQ(read.areas[faUserFlash].Length, expected.areas[faUserFlash].Length);
    EXPECT_EQ(read.areas[faUserFlash].CrcText, expected.areas[faUserFlash].CrcText);
    // The identity stays in capitals because the record carries its characters as hex digits; only
    // those digits were lowered.
    EXPECT_EQ(read.info.identity, "ABC");
    EXPECT_EQ(H86AddressRangeOf(lower), H86AddressRangeOf(upper));

    std::string bad = dataRecord(0x0010, {0xAB});
    bad.back() = bad.back() == '0' ? '1' : '0';
    const H86Image wrong =
        ReadH86Text(lowered(h86({linearBase(0x0007), dataRecord(0, {0xCD}), bad})), settingsWith({faUserFlash}));
    EXPECT_EQ(wrong.error, (ImageFileError{ImageFileError::Kind::BadChecksum, 3}));
}

// Lines of letters pass the checksum test, so only the missing records tell notes from a file.
TEST_F(H86ReaderTest, TextWithoutASingleRecordIsNoH86File)
{
    struct Case {
        const char* name;
        std::string text;
        bool invalid;
    };
    // A file with nothing in it, or with blank lines only, is accepted as a file without data. A
    // text with content fails only when not one line is a record; a single record, even the end
    // record, is enough.
    const Case cases[] = {
        {"notes", "hello world\r\nmy notes\r\n", true},
        {"nothing", "", false},
        {"empty lines", "\r\n\r\n", false},
        {"the end record alone", h86({kEndRecord}), false},
        {"notes above a record", "hello world\r\n" + h86({kEndRecord}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const H86Image read = ReadH86Text(c.text, settingsWith({faUserFlash}));
        // Line number 0 says that the error belongs to the whole text and not to one line. The
        // explicit optional gives both branches of the conditional a common type.
        EXPECT_EQ(read.error,
                  c.invalid ? std::optional(ImageFileError{ImageFileError::Kind::NoRecords, 0}) : std::nullopt);
    }
}

TEST_F(H86ReaderTest, EmptyLinesAndEveryLineEndReadAlike)
{
    // Mixes bare line feeds, CR LF pairs and a lone carriage return, with doubled ends making
    // empty lines, and leaves the last line without an end.
    const std::string lf =
        linearBase(0x0007) + "\n\n" + dataRecord(0, {1, 2}) + "\r\n\r\n" + dataRecord(2, {3}) + "\r" + kEndRecord;
    const H86Image read = ReadH86Text(lf, settingsWith({faUserFlash}));
    EXPECT_FALSE(read.error);
    // Records that follow on without a gap join into one run: offsets 0 and 1 from the first, 2
    // from the second.
    EXPECT_EQ(read.image.runs(), (std::vector<ImageRun>{{maUserFlash, 0, {1, 2, 3}}}));
}

TEST_F(H86ReaderTest, RunTimeSystemRunningOnGrowsItsRangeAndMovesTheApplication)
{
    // The default map: run-time system 10000h-2FFFFh, user program from 30000h.
    std::string text;
    for (std::uint16_t upper = 1; upper <= 3; ++upper) {
        text += linearBase(upper) + "\r\n";
        // The counter is wider than the 16-bit record address because a 16-bit one would wrap to 0
        // before reaching 10000h and never end the loop. The third block stops at 4000h, so the
        // data run without a gap from 10000h to 33FFFh.
        for (std::uint32_t address = 0; address < (upper == 3 ? 0x4000u : 0x10000u); address += 0x10)
            text += dataRecord(static_cast<std::uint16_t>(address), ByteArray(0x10, 0x11)) + "\r\n";
    }
    const H86Image read = ReadH86Text(text, settingsWith({faDl}));
    EXPECT_FALSE(read.error);
    // The range grows from 20000h to 30000h, more than the 24000h bytes the data fill, and the
    // user program's base moves up by the same 10000h.
    EXPECT_EQ(read.map.lzs.Size, 0x30000);
    EXPECT_EQ(read.map.userProgram.Base, 0x40000);
    // The bytes from 30000h on would be application data under the default map, so one run of
    // another area would mean that the growth came too late.
    for (const ImageRun& run : read.image.runs())
        EXPECT_EQ(run.area, maRuntimeSystem);
    EXPECT_TRUE(read.info.hasRuntimeSystem);
    EXPECT_EQ(read.areas[faDl].StartAddress, 0x10000);
    EXPECT_EQ(read.areas[faDl].Length, 0x24000);
    EXPECT_EQ(read.areas[faDl].ImageArea, maRuntimeSystem);
}

TEST_F(H86ReaderTest, IdentityAndCrcInformationRecords)
{
    const std::string text =
        h86({MakeIdentityRecord("BOOTPRJ-2.05.07"), MakeIdentityRecord("AB"),
             MakeCrcInfoRecord(ByteArray{0x78, 0x56, 0x34, 0x12, 0x01, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF})});
    const H86Image read = ReadH86Text(text, settingsWith({faDl}));
    EXPECT_FALSE(read.error);
    // Several identity records are joined in file order, with nothing put between the parts.
    EXPECT_EQ(read.info.identity, "BOOTPRJ-2.05.07AB");
    // The values are the digits as they stand in the line.
    EXPECT_EQ(read.info.crcInfo, (std::array<std::int32_t, 3>{0x78563412, 0x01000000, -1}));
}

TEST_F(H86ReaderTest, CrcTextIsTheLastWordOfTheAreaAlsoWhenItStandsAloneOnTheLastLine)
{
    // 32 data bytes and the CRC word with 16-byte lines: the word is the whole last data line.
    for (const int word : {2, 4}) {
        SCOPED_TRACE(word);
        ByteArray bytes(32, 0x42);
        for (int i = 0; i < word; ++i)
            bytes.push_back(static_cast<std::uint8_t>(0xC0 + i));
        H86ReadSettings settings = settingsWith({faUserFlash});
        // The word size is set for this test alone; the tests that leave it as it comes expect two
        // bytes, four digits.
        settings.crcWordSize = word;
        const H86Image read = ReadH86Text(H86FileText(bytes, 0x70000, 16, ""), settings);
        // The data fill two lines of 16 bytes, so the third line holds only C0 C1, or C0 to C3,
        // and the text must come from that line alone.
        EXPECT_EQ(read.areas[faUserFlash].CrcText, word == 2 ? "C0C1" : "C0C1C2C3");
    }
    // The highest address need not be on the last line.
    const H86Image read = ReadH86Text(h86({linearBase(0x0007), dataRecord(0x10, {5, 6}), dataRecord(0, {1, 2})}),
                                      settingsWith({faUserFlash}));
    EXPECT_EQ(read.areas[faUserFlash].CrcText, "0506");
    // Fewer bytes than a word give no CRC text.
    const H86Image single = ReadH86Text(h86({linearBase(0x0007), dataRecord(0, {9})}), settingsWith({faUserFlash}));
    EXPECT_EQ(single.areas[faUserFlash].CrcText, "");
}

TEST_F(H86ReaderTest, ByteBeyondItsImageBufferFailsTheReadAndIsNotStored)
{
    // A map whose PLC parameter range is larger than its 1001h-byte buffer.
    gPlcParameterArea = {0xD8018000, 0x2000};
    const std::string text =
        h86({linearBase(0xD801), dataRecord(0x8FFF, {1, 2, 3}), dataRecord(0x9800, {4}), dataRecord(0x8000, {5})});
    const H86Image read = ReadH86Text(text, settingsWith({faPlcParameter}));
    ASSERT_TRUE(read.error);
    EXPECT_EQ(*read.error, (ImageFileError{ImageFileError::Kind::BeyondBuffer, 2}));
    EXPECT_EQ(read.image.runs(), (std::vector<ImageRun>{{maPlcParameter, 0xFFF, {1, 2}}}));

    const testsupport::TempDir dir("image_h86");
    // ReadH86File is given no settings, so the area is enabled through its global record.
    gPlcParameterFile.Enabled = true;
    EXPECT_FALSE(ReadH86File(gProtocolVariant, dir.write("PARAM.H86", text)));
    // A failed read is not undone: the bytes stored before the error remain in the shared image.
    EXPECT_EQ(ReadImageRange(maPlcParameter, 0xFFF, 2), (ByteArray{1, 2}));
}

// Compares a record placed as one block with the same data split into single bytes. A single byte
// cannot straddle an edge, so any difference means that a whole record was cut at the wrong place.
TEST_F(H86ReaderTest, RecordsReadWholeOrByteByByteGiveTheSameImageAndAreas)
{
    gUserProgramArea = {0x30000, 0x10000};
    // APPLC lies inside the user program, so a record such as the one from 37FF0h to 3801Fh has to
    // be split at 38000h.
    gApplcArea = {0x38000, 0x100};
    // RAM spans 2FF00h to 300FFh, across the border between run-time system and user program. The
    // bootstrap case writes 2FEF0h to 2FF2Fh, 10h bytes below RAM and 30h inside it.
    gRamArea = {0x2FF00, 0x200};
    std::string growing;
    for (std::uint16_t upper = 1; upper <= 3; ++upper) {
        growing += linearBase(upper) + "\r\n";
        // Starts just below 20000h and runs to 3FFFFh in records of 40h bytes, so the data pass
        // the end of the default run-time system range. The byte value is the upper address word,
        // which shows where each byte came from.
        for (std::uint32_t address = upper == 1 ? 0xFF00 : 0; address < 0x10000; address += 0x40)
            growing += dataRecord(static_cast<std::uint16_t>(address), ByteArray(0x40, std::uint8_t(upper))) + "\r\n";
    }
    struct Case {
        const char* name;
        std::string text;
        // The list only points to its elements. Their lifetime is tied to the cases table that is
        // initialised with them, so a Case copied out of the table must not outlive it.
        std::initializer_list<FileAreaIndex> enabled;
        bool bootstrap;
    };
    const Case cases[] = {
        {"a runtime system growing into the application", growing, {faDl}, false},
        {"records across range edges",
         h86({linearBase(0x0007), dataRecord(0x7FF0, ByteArray(0x20, 7)), linearBase(0x0002),
              dataRecord(0xFFF0, ByteArray(0x20, 2)), linearBase(0x0003), dataRecord(0x7FF0, ByteArray(0xF0, 3))}),
         {faDl, faUserFlash},
         false},
        {"application data before and after the APPLC range",
         h86({linearBase(0x0003), dataRecord(0x0000, ByteArray(0x20, 1)), dataRecord(0x7FF0, ByteArray(0x30, 4)),
              dataRecord(0x0020, ByteArray(0x10, 5))}),
         {faDl},
         false},
        {"RAM in the bootstrap modes", h86({linearBase(0x0002), dataRecord(0xFEF0, ByteArray(0x40, 6))}), {faDl}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        H86ReadSettings settings = settingsWith(c.enabled);
        settings.bootstrapMode = c.bootstrap;
        const H86Image whole = ReadH86Text(c.text, settings);
        const H86Image single = ReadH86Text(test::oneByteRecords(c.text), settings);
        EXPECT_EQ(whole.image.runs(), single.image.runs());
        EXPECT_EQ(whole.areas, single.areas);
        EXPECT_EQ(whole.info, single.info);
        EXPECT_EQ(whole.map.lzs.Size, single.map.lzs.Size);
        EXPECT_EQ(whole.map.userProgram.Base, single.map.userProgram.Base);
        // Only the presence of an error is compared, because splitting the records changes the
        // line numbers.
        EXPECT_EQ(whole.error.has_value(), single.error.has_value());
        EXPECT_EQ(whole.areasFromImageStart, single.areasFromImageStart);
    }
}

// The transfers send an area's data from offset 0 of its image area, where its lowest byte must be.
TEST_F(H86ReaderTest, AreasFromImageStartOnlyWhenEachEnabledAreaBeginsAtItsBase)
{
    gUserProgramArea = {0x30000, 0x10000};
    struct Case {
        const char* name;
        std::string text;
        std::initializer_list<FileAreaIndex> enabled;
        bool fromStart;
    };
    // Only enabled areas that received data can make the answer false. The byte at 70001h spoils
    // it while user flash is enabled and is ignored when it is not, and a file without data
    // answers true.
    const Case cases[] = {
        {"a runtime system at its base", h86({linearBase(0x0001), dataRecord(0x0000, {1, 2})}), {faDl}, true},
        {"a runtime system 100h above its base", h86({linearBase(0x0001), dataRecord(0x0100, {1, 2})}), {faDl}, false},
        {"an application above its base", h86({linearBase(0x0003), dataRecord(0x0010, {1, 2})}), {faDl}, false},
        {"user flash above its base", h86({linearBase(0x0007), dataRecord(0x0001, {1})}), {faUserFlash}, false},
        {"user flash above its base, not enabled", h86({linearBase(0x0007), dataRecord(0x0001, {1})}), {faDl}, true},
        {"no data", h86({kEndRecord}), {faDl, faUserFlash}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadH86Text(c.text, settingsWith(c.enabled)).areasFromImageStart, c.fromStart);
    }
}

TEST_F(H86ReaderTest, ReadH86FileSetsTheSharedStateAndTellsTheFilesFacts)
{
    const testsupport::TempDir dir("image_h86");
    const std::string path = dir.write("APP.H86", h86({MakeIdentityRecord("CTRL"), linearBase(0x0001),
                                                       dataRecord(0x0000, {0xDE, 0xAD, 0xBE, 0xEF}), kEndRecord}));
    // A mark to be found again below: an ordinary read must leave the start address of gAnyFile
    // alone.
    gAnyFile.StartAddress = 0x1234;
    const H86FileRead read = ReadH86File(gProtocolVariant, path);
    ASSERT_TRUE(read);
    EXPECT_EQ(ReadImageRange(maRuntimeSystem, 0, 4), (ByteArray{0xDE, 0xAD, 0xBE, 0xEF}));
    EXPECT_EQ(gDlFile.Length, 4);
    EXPECT_EQ(gDlFile.StartAddress, 0x10000);
    EXPECT_EQ(gDlFile.CrcText, "BEEF");
    EXPECT_TRUE(gDlFile.Enabled);
    EXPECT_TRUE(read.info.hasRuntimeSystem);
    EXPECT_EQ(read.info.identity, "CTRL");
    EXPECT_EQ(gAnyFile.StartAddress, 0x1234);
    // A file that is not there gives a false result, not an exception.
    EXPECT_FALSE(ReadH86File(gProtocolVariant, dir.file("MISSING.H86")));
}

TEST_F(H86ReaderTest, AddressRangeAndDataLength)
{
    const std::string text = h86({segmentBase(0x1000), dataRecord(0x0010, {1, 2, 3}), linearBase(0x0002),
                                  dataRecord(0x0000, {4, 5}), record(0, 0x05, {0, 0, 0, 0})});
    // The end is the address after the last byte, so the data run from 10010h up to but not
    // including 20002h, a span of FFF2h. The record of type 05 carries four bytes at address 0 but
    // leaves the start where it is.
    EXPECT_EQ(H86AddressRangeOf(text), (H86AddressRange{0x20002 - 0x10010, 0x10010, 0x20002}));
    // No data gives an empty range, not nullopt, which is kept for a span that cannot be
    // expressed.
    EXPECT_EQ(H86AddressRangeOf(h86({kEndRecord})), H86AddressRange{});

    EXPECT_EQ(GetH86DataLength(":0400000001020304F2"), 4);
    // Only data records have a length here; the two bytes that a base record carries count as 0.
    EXPECT_EQ(GetH86DataLength(linearBase(0x0001)), 0);
    EXPECT_EQ(GetH86DataLength(MakeIdentityRecord("AB")), 0);
}

// A span is a Long: data 2 GB or more apart have none, one byte closer they have one.
TEST_F(H86ReaderTest, DataTwoGigabytesApartHaveNoAddressRange)
{
    // The last byte is at 7FFFFFFEh, so the end and the span are 7FFFFFFFh, the largest 32-bit
    // signed value. In the next check it moves up by one and the span would be 80000000h, which no
    // longer fits.
    EXPECT_EQ(H86AddressRangeOf(h86({dataRecord(0, {1}), linearBase(0x7FFF), dataRecord(0xFFFE, {2})})),
              (H86AddressRange{0x7FFFFFFF, 0, 0x7FFFFFFF}));
    EXPECT_EQ(H86AddressRangeOf(h86({dataRecord(0, {1}), linearBase(0x7FFF), dataRecord(0xFFFF, {2})})), std::nullopt);
    EXPECT_EQ(H86AddressRangeOf(h86({":0100000011EE", ":020000048000FA", ":0100000022DD", kEndRecord})), std::nullopt);
}

} // namespace
} // namespace plclink::test
