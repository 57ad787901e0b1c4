/*
 * Compares H86 output with literal files, then takes the writer checked that way, H86FileText, as
 * the yardstick for the other two ways out: line by line from the memory image, and into a file on
 * disk. The last test sends pseudo-random bytes through writer and reader. The image and settings
 * such as gFileFlashArea, gH86LineLen and gAnyFile are global, so a test has to set them before
 * the call that depends on them.
 */
#include "plclink/image/ImageState.h"
#include "plclink/image/files/FileAreas.h"
#include "plclink/image/files/H86Reader.h"
#include "plclink/image/files/H86Writer.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/WholeFileRead.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/services/MemoryImage.h"
#include "plclink/testing/FreshStateTest.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

namespace plclink {
namespace {

class H86WriterTest : public test::FreshStateTest {
protected:
    H86WriterTest() { ClearImage(); }

    static ByteArray counting(std::size_t count)
    {
        ByteArray bytes(count);
        for (std::size_t i = 0; i < count; ++i)
            bytes[i] = static_cast<std::uint8_t>(i);
        return bytes;
    }
};

TEST_F(H86WriterTest, WholeFilesAgainstGoldenText)
{
    struct Case {
        const char* name;
        std::uint32_t base;
        int lineLength;
        const char* identity;
        std::string want;
    };
    // A base of 7FFF0h leaves 10h bytes below 80000h, so one data line goes out before a second
    // address record changes the upper half from 0007h to 0008h and the line offsets start again
    // at 0000h.
    const Case cases[] = {
        {"16-byte lines", 0x70000, 16, "",
         ":020000040007F3\r\n"
         ":10000000000102030405060708090A0B0C0D0E0F78\r\n"
         ":10001000101112131415161718191A1B1C1D1E1F68\r\n"
         ":080020002021222324252627BC\r\n"
         ":00000001FF\r\n"},
        {"32-byte lines with identity", 0x70000, 32, "AB",
         ":020000CC4142AF\r\n"
         ":020000040007F3\r\n"
         ":20000000000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1FF0\r\n"
         ":080020002021222324252627BC\r\n"
         ":00000001FF\r\n"},
        {"across a 64 KB boundary", 0x7FFF0, 16, "",
         ":020000040007F3\r\n"
         ":10FFF000000102030405060708090A0B0C0D0E0F89\r\n"
         ":020000040008F2\r\n"
         ":10000000101112131415161718191A1B1C1D1E1F78\r\n"
         ":080010002021222324252627CC\r\n"
         ":00000001FF\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(H86FileText(counting(40), c.base, c.lineLength, c.identity), c.want);
    }
    // Without bytes there is no address record either, just the end record.
    EXPECT_EQ(H86FileText({}, 0x70000, 16, ""), ":00000001FF\r\n");
}

TEST_F(H86WriterTest, ImageToH86LineGivesTheLinesOfTheWholeFileWriter)
{
    // 10020h bytes from 7FF00h end before 8FF20h, so the run passes 80000h and needs a second
    // address record on the way.
    const ByteArray bytes = counting(0x10020);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        ASSERT_TRUE(PutImageByte(maFileFlash, static_cast<std::uint32_t>(i), bytes[i]));
    gFileFlashArea = {0x7FF00, 0x20000};
    gH86LineLen = 32;
    std::string lines;
    std::string line;
    bool first = true;
    int result = 0;
    while (result == 0) {
        result = ImageToH86Line(InstalledFeedback(), first, maFileFlash, static_cast<std::int32_t>(bytes.size()), line);
        first = false;
        // The call that returns non-zero to end the loop can still deliver a line, so the line is
        // appended whatever the result. The end record is not among these lines and is added
        // below.
        lines += line + "\r\n";
    }
    EXPECT_EQ(lines + ":00000001FF\r\n", H86FileText(bytes, 0x7FF00, 32, ""));
    // Codes without a buffer have nothing to write.
    EXPECT_EQ(ImageToH86Line(InstalledFeedback(), true, maRamData, 10, line), 1);
    EXPECT_EQ(line, "");
}

TEST_F(H86WriterTest, WriteH86FileWritesTheAreaWithIdentityAndCrcWord)
{
    const testsupport::TempDir dir("image_h86w");
    const ByteArray bytes = counting(40);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        ASSERT_TRUE(PutImageByte(maUserFlash, static_cast<std::uint32_t>(i), bytes[i]));
    const std::string path = dir.write("OUT.H86", "old");
    gLzsIdentity = "AB";
    // A read-only file is the user's word, also for root: it is refused, not made writable.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    EXPECT_FALSE(WriteH86File(InstalledFeedback(), path, maUserFlash, 38, 2));
    EXPECT_EQ(ReadFileWhole(path), "old");
    EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms::owner_read);

    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // A length of 38 and a CRC word of 2 bytes make the 40 bytes expected in the file: the length
    // passed in leaves the word out.
    ASSERT_TRUE(WriteH86File(InstalledFeedback(), path, maUserFlash, 38, 2));
    EXPECT_EQ(ReadFileWhole(path), H86FileText(bytes, 0x70000, 16, "AB"));

    // This identity text yields no identity record, and the enabled gAnyFile moves the base from
    // 70000h to 7FFF0h.
    gLzsIdentity = "NoIdentity";
    gAnyFile.Enabled = true;
    gAnyFile.StartAddress = 0x7FFF0;
    ASSERT_TRUE(WriteH86File(InstalledFeedback(), path, maUserFlash, 40, 0));
    EXPECT_EQ(ReadFileWhole(path), H86FileText(bytes, 0x7FFF0, 16, ""));
}

TEST_F(H86WriterTest, WrittenImagesReadBackIntoTheSameBytes)
{
    std::mt19937 random(7);
    for (const int lineLength : {16, 32}) {
        // Size and base are no multiples of the line length. Counted from 123456h, a line of
        // either length starts at 12FFF6h, with just 10 bytes left before the 64 KB boundary at
        // 130000h.
        ByteArray bytes(0x12345);
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(random());
        H86ReadSettings settings = CurrentH86ReadSettings(gProtocolVariant);
        // The reader counts offsets from this base, so the bytes must come back as one run that
        // starts at offset 0.
        settings.areas[faAny] = {0, "", 0x123456, true, maRuntimeSystem};
        const H86Image read = ReadH86Text(H86FileText(bytes, 0x123456, lineLength, "ID"), settings);
        ASSERT_FALSE(read.error);
        EXPECT_EQ(read.image.runs(), (std::vector<ImageRun>{{maRuntimeSystem, 0, bytes}}));
        EXPECT_EQ(read.info.identity, "ID");
    }
}

} // namespace
} // namespace plclink
