/*
 * Checks the CRC word that closes a block of memory, at three levels: the sum over an image area,
 * a byte string with its stored word, and loaded areas as their file records describe them.
 * withCrc makes matching data and putBytes lays it into the global image. The area's record must
 * then be set to the length with the CRC word included, because the area checks take their range
 * from it.
 */
#include "plclink/image/files/FileAreas.h"
#include "plclink/image/files/ImageCrc.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/base/Signatures.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/services/MemoryImage.h"
#include "plclink/testing/FreshStateTest.h"

#include <gtest/gtest.h>

namespace plclink {
namespace {

class ImageCrcTest : public test::FreshStateTest {
protected:
    ImageCrcTest() { ClearImage(); }

    // Returns void because ASSERT_TRUE can only be used in such a function; a failure leaves this
    // helper and marks the test as failed.
    static void putBytes(MemoryArea area, const ByteArray& bytes)
    {
        for (std::size_t i = 0; i < bytes.size(); ++i)
            ASSERT_TRUE(PutImageByte(area, static_cast<std::uint32_t>(i), bytes[i]));
    }

    // The bytes followed by their CRC word, little-endian.
    static ByteArray withCrc(ByteArray bytes, std::size_t word)
    {
        const auto crc = static_cast<std::uint32_t>(ImageCrcOfBytes(bytes, word));
        for (std::size_t i = 0; i < word; ++i)
            bytes.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
        return bytes;
    }
};

TEST_F(ImageCrcTest, ShortLastWordIsFilledWithZeros)
{
    // 0201h, 0403h, 0005h through the 16-bit steps from 0: 0201h, 0001h, 0007h.
    putBytes(maUserFlash, {1, 2, 3, 4, 5});
    // For these values the steps come to doubling the sum and XORing the next word: 0402h ^ 0403h
    // = 0001h, then 0002h ^ 0005h = 0007h.
    EXPECT_EQ(ComputeImageAreaCrc(maUserFlash, 5, 2), 0x0007);
    EXPECT_EQ(ComputeImageAreaCrc(maUserFlash, 5, 4), SignatureOfBytes(ByteArray{1, 2, 3, 4, 5, 0, 0, 0}, 4));
}

TEST_F(ImageCrcTest, StoredCrcWordIsCheckedForBothWordSizes)
{
    for (const std::uint8_t word : std::initializer_list<std::uint8_t>{2, 4}) {
        SCOPED_TRACE(int(word));
        // Seven bytes are no whole number of words in either size, so the stored word begins at
        // offset 7 and the data before it has to be split off and filled up by itself.
        const ByteArray good = withCrc({0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70}, word);
        EXPECT_EQ(CheckStoredCrc(good, word), CrcCheck::Passed);
        ByteArray changed = good;
        changed.back() ^= 1;
        EXPECT_EQ(CheckStoredCrc(changed, word), CrcCheck::Failed);
        changed = good;
        changed.front() ^= 0x80;
        EXPECT_EQ(CheckStoredCrc(changed, word), CrcCheck::Failed);
        // A word alone: its data part is empty, so the word must be 0.
        EXPECT_EQ(CheckStoredCrc(ByteArray(word, 0), word), CrcCheck::Passed);
        EXPECT_EQ(CheckStoredCrc(ByteArray(word, 1), word), CrcCheck::Failed);
        EXPECT_EQ(CheckStoredCrc(ByteArray(word - 1u, 0), word), CrcCheck::TooShort);
    }
}

TEST_F(ImageCrcTest, LoadedFileAreasAreCheckedByTheirRecords)
{
    const ByteArray userFlash = withCrc({1, 2, 3, 4, 5, 6, 7, 8, 9}, 4);
    putBytes(maUserFlash, userFlash);
    gUserFlashFile = {static_cast<std::uint32_t>(userFlash.size()), "", 0x70000, true, maRuntimeSystem};
    gDlFile.Enabled = false;
    EXPECT_TRUE(CheckImageAreaCrc(InstalledFeedback(), ProgramCancelRequest(), maUserFlash, 4));
    EXPECT_TRUE(CheckLoadedFileCrc(InstalledFeedback(), ProgramCancelRequest(), "X.H86", false, 4));

    // Changes the last byte of the area, which is the top byte of the little-endian CRC word.
    ASSERT_TRUE(PutImageByte(maUserFlash, static_cast<std::uint32_t>(userFlash.size() - 1), 0xEE));
    EXPECT_FALSE(CheckLoadedFileCrc(InstalledFeedback(), ProgramCancelRequest(), "X.H86", false, 4));

    // Too short for a word, and an enabled area of length 0 among the retain data is left out.
    gUserFlashFile.Length = 3;
    EXPECT_FALSE(CheckImageAreaCrc(InstalledFeedback(), ProgramCancelRequest(), maUserFlash, 4));
    // With this record disabled, the changed bytes still in the image no longer count.
    gUserFlashFile.Enabled = false;
    gMemRetainFile = {0, "", 0xFFFFFFFF, true, maRuntimeSystem};
    EXPECT_TRUE(CheckLoadedFileCrc(InstalledFeedback(), ProgramCancelRequest(), "X.H86", false, 4));
}

TEST_F(ImageCrcTest, CancelDuringTheCheckFailsIt)
{
    const ByteArray bytes = withCrc({1, 2, 3}, 2);
    putBytes(maEeprom, bytes);
    gEepromFile = {static_cast<std::uint32_t>(bytes.size()), "", 0xF0000000, true, maRuntimeSystem};
    // Passes first, so the failure on the same bytes below comes from the cancel request alone.
    EXPECT_TRUE(CheckImageAreaCrc(InstalledFeedback(), ProgramCancelRequest(), maEeprom, 2));
    ProgramCancelRequest().request();
    EXPECT_FALSE(CheckImageAreaCrc(InstalledFeedback(), ProgramCancelRequest(), maEeprom, 2));
}

TEST_F(ImageCrcTest, AnyFileModeChecksTheLengthOfTheAnyFileRecord)
{
    const ByteArray bytes = withCrc(ByteArray(100, 0x33), 2);
    putBytes(maRuntimeSystem, bytes);
    gAnyFile = {static_cast<std::uint32_t>(bytes.size()), "", 0x50000, true, maRuntimeSystem};
    // A length taken from gDlFile would be 0, too short for a CRC word; passing shows that the 102
    // bytes given in gAnyFile are used.
    gDlFile.Length = 0;
    EXPECT_TRUE(CheckImageAreaCrc(InstalledFeedback(), ProgramCancelRequest(), maRuntimeSystem, 2));
}

} // namespace
} // namespace plclink
