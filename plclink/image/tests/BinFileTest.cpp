/*
 * Tests loading a raw binary file into the memory image and converting it to H86 text. The input
 * files are generated, so a test can build the expected bytes itself or compare with a recorded
 * size and hash. Most tests set the shared range and option variables, call ReadBinFile and then
 * WriteBinAsH86, which works on what the read left behind, and compare the image, gDlFile and the
 * written file.
 */
#include "plclink/image/ImageState.h"
#include "plclink/image/files/BinFile.h"
#include "plclink/image/files/FileAreas.h"
#include "plclink/image/files/H86Writer.h"
#include "plclink/image/files/ImageCrc.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/WholeFileRead.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/services/MemoryImage.h"
#include "plclink/testing/FreshStateTest.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace plclink {
namespace {

// Byte i is i * 7 + 1 modulo 256, whatever the size, so a short file equals the start of a longer
// one. The range cases use this to build the expected bytes of a cut file.
std::string countingFile(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 7 + 1);
    return bytes;
}

ByteArray bytesOf(std::string_view text) { return ByteArray(text.begin(), text.end()); }

// The fixed seed and the standardised output of std::mt19937 give the same bytes on every
// platform. The recorded hashes depend on them, so a new seed needs new hashes.
std::string randomFile(std::size_t size)
{
    std::mt19937 random(11);
    std::string bytes(size, '\0');
    for (char& b : bytes)
        b = static_cast<char>(random());
    return bytes;
}

// FNV-1a, 64 bits: the same on every machine, unlike std::hash.
std::uint64_t fnv1a(std::string_view text)
{
    std::uint64_t hash = 0xCBF29CE484222325u;
    for (const char c : text)
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3u;
    return hash;
}

class BinFileTest : public test::FreshStateTest {
protected:
    // Starts each test from a cleared image, so that zeros read back later show that nothing was
    // stored.
    BinFileTest() { ClearImage(); }
    testsupport::TempDir m_dir{"image_bin"};
};

TEST_F(BinFileTest, TheRangeDecidesHowManyBytesAreTaken)
{
    struct Case {
        const char* name;
        std::size_t fileSize;
        Address start, end;
        int word;
        std::size_t stored;
        std::string crcText;
    };
    const std::string file100 = countingFile(100);
    // The end address belongs to the range: 50000h to 5004Fh is 50h = 80 bytes, which cuts the
    // 200-byte file. The expected CRC text is the last word of the bytes taken, there bytes 78 and
    // 79. It is empty when fewer bytes than a word were taken.
    const Case cases[] = {
        {"file shorter than the range", 100, 0x50000, 0x5FFFF, 2, 100, BytesToHexString(bytesOf(file100.substr(98)))},
        {"range shorter than the file", 200, 0x50000, 0x5004F, 2, 80,
         BytesToHexString(bytesOf(countingFile(80).substr(78)))},
        {"a whole number of records", 96, 0x50000, 0x5FFFF, 4, 96,
         BytesToHexString(bytesOf(countingFile(96).substr(92)))},
        {"fewer bytes than a word", 3, 0x50000, 0x5FFFF, 4, 3, ""},
        {"end below the start", 100, 0x50000, 0x4FFFF, 2, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = countingFile(c.fileSize);
        const BinImage image = ReadBinBytes(file, c.start, c.end, c.word);
        EXPECT_FALSE(image.error);
        EXPECT_EQ(ByteArray(image.bytes.begin(), image.bytes.end()), bytesOf(countingFile(c.stored)));
        EXPECT_EQ(image.crcText, c.crcText);
    }
}

TEST_F(BinFileTest, AFileLargerThanImageAreaZeroFailsAndStoresNothing)
{
    const std::string path = m_dir.write("BIG.BIN", countingFile(0x200002));
    gBinStartAddress = 0;
    gBinEndAddress = 0xFFFFFF;
    // A value that this file's size could not produce, so finding it unchanged shows that the
    // failed read left the length alone.
    gDlFile.Length = 5;
    EXPECT_FALSE(ReadBinFile(path, 2));
    EXPECT_EQ(ReadImageRange(maRuntimeSystem, 0, 4), ByteArray(4, 0));
    EXPECT_EQ(gDlFile.Length, 5);
    // The same file over a range that fits the image is read.
    gBinEndAddress = 0x200000;
    // 0 to 200000h with the end included is 200001h bytes, one fewer than the file has.
    EXPECT_TRUE(ReadBinFile(path, 2));
    EXPECT_EQ(gDlFile.Length, 0x200001);
    EXPECT_FALSE(ReadBinFile(m_dir.file("MISSING.BIN"), 2));
}

TEST_F(BinFileTest, BinToH86WritesTheRangeWithItsChecksumWord)
{
    const std::string file = countingFile(100);
    const std::string path = m_dir.write("X.BIN", file);
    gProtocolVariant = pvTricore;
    gAnyFile.Enabled = true;
    ASSERT_TRUE(ReadBinFile(path, 4));
    EXPECT_EQ(gDlFile.Length, 100);

    gBinAddChecksum = true;
    ASSERT_TRUE(WriteBinAsH86(InstalledFeedback(), path, 4));
    EXPECT_EQ(gCurrentFile, m_dir.file("X.H86"));
    ByteArray want = bytesOf(file);
    const auto crc = static_cast<std::uint32_t>(ImageCrcOfBytes(want, 4));
    // The word goes behind the data low byte first, the order in which CheckStoredCrc puts it
    // together again.
    for (int i = 0; i < 4; ++i)
        want.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
    EXPECT_EQ(ReadImageRange(maRuntimeSystem, 100, 4), ByteArray(want.end() - 4, want.end()));
    // The test sets neither start address nor line length; 50000h and 16 are the values it expects
    // from the initial shared state.
    EXPECT_EQ(ReadFileWhole(gCurrentFile), H86FileText(want, 0x50000, 16, ""));

    // The image still holds the CRC word at offset 100 from the first conversion, so this also
    // shows that the text ends with the data and not with what lies behind it.
    gBinAddChecksum = false;
    ASSERT_TRUE(WriteBinAsH86(InstalledFeedback(), path, 4));
    EXPECT_EQ(ReadFileWhole(gCurrentFile), H86FileText(bytesOf(file), 0x50000, 16, ""));
}

// The text of large conversions as the writer of byte-by-byte records gave it: every record kind,
// line lengths from 1 to 255, 64 KB blocks entered in and between records, the CRC word.
TEST_F(BinFileTest, BinToH86OfLargeFilesKeepsItsText)
{
    struct Case {
        const char* name;
        std::size_t size;
        Address start;
        int lineLength;
        bool addChecksum;
        bool application;
        std::size_t wantSize;
        std::uint64_t wantHash;
    };
    // The first size adds up as 131072 data lines of 45 characters with CR LF, 32 address lines of
    // 17 and the end line of 13: 5898240 + 544 + 13 = 5898797.
    const Case cases[] = {
        {"2 MB from 0, 16-byte lines", 0x200000, 0, 16, false, false, 5898797, 0x2BC50594E8E5E56Cu},
        {"odd size from inside a block, 32-byte lines, CRC word", 0x12345, 0x7FFF0, 32, true, false, 179511,
         0x1C9DFBD9B9CC1DDFu},
        {"255-byte lines, application with its identity", 70000, 0x50000, 255, false, true, 143645,
         0xE45C038F28082A60u},
        {"1-byte lines across a block", 0x10010, 0xFFF8, 1, false, false, 983367, 0x3DA3B4692BE559A4u},
    };
    gProtocolVariant = pvTricore;
    gAnyFile.Enabled = true;
    gBinIdentity = "MYAPP";
    // The order of the cases matters. The application case leaves MYAPP as the identity, and the
    // size of the last case includes its 23-character line: 65552 * 15 + 3 * 17 + 13 + 23 =
    // 983367.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearImage();
        const std::string path = m_dir.write("LARGE.BIN", randomFile(c.size));
        gBinStartAddress = c.start;
        // The highest end address leaves the file size alone to decide how many bytes are taken.
        gBinEndAddress = 0xFFFFFFFF;
        gH86LineLen = static_cast<std::int16_t>(c.lineLength);
        gBinAddChecksum = c.addChecksum;
        gBinApplication = c.application;
        ASSERT_TRUE(ReadBinFile(path, 4));
        ASSERT_TRUE(WriteBinAsH86(InstalledFeedback(), path, 4));
        const std::optional<std::string> text = ReadFileWhole(gCurrentFile);
        ASSERT_TRUE(text);
        EXPECT_EQ(text->size(), c.wantSize);
        EXPECT_EQ(fnv1a(*text), c.wantHash);
    }
}

TEST_F(BinFileTest, ApplicationProgramMarksTheFirstByteAndCarriesTheTypedIdentity)
{
    const std::string path = m_dir.write("APP.BIN", countingFile(40));
    gAnyFile.Enabled = true;
    gBinStartAddress = 0x30000;
    gBinEndAddress = 0x7FFFF;
    gBinApplication = true;
    gBinIdentity = "MYAPP";
    ASSERT_TRUE(ReadBinFile(path, 2));
    ASSERT_TRUE(WriteBinAsH86(InstalledFeedback(), path, 2));
    EXPECT_EQ(gLzsIdentity, "MYAPP");
    ByteArray want = bytesOf(countingFile(40));
    // The generated file begins with 1, so 64h here can only come from the conversion.
    want[0] = 0x64;
    EXPECT_EQ(ReadFileWhole(m_dir.file("APP.H86")), H86FileText(want, 0x30000, 16, "MYAPP"));
}

} // namespace
} // namespace plclink
