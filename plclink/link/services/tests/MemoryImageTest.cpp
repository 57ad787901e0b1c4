/*
 * Tests the byte buffers that mirror a controller's memory areas: single stores, range reads, the
 * sequential reader and signature words. Several areas can share one buffer, and some have none. A
 * store past the end is refused with false while a read past it throws, and the sequential reader
 * keeps its position and count between calls. The buffers are shared by the tests, so each test
 * begins by clearing them.
 */
#include "plclink/link/services/MemoryImage.h"
#include "plclink/testing/FreshStateTest.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace plclink {
namespace {

class MemoryImageTest : public test::FreshStateTest {
protected:
    void SetUp() override { ClearImage(); }
};

TEST_F(MemoryImageTest, ProgramAreasShareOneBuffer)
{
    ASSERT_TRUE(PutImageByte(maApplicationProgram, 0x10, 0xA5));
    EXPECT_EQ(ReadImageRange(maRuntimeSystem, 0x10, 1), ByteArray{0xA5});
    EXPECT_EQ(ReadImageRange(maBootloader, 0x0F, 3), (ByteArray{0, 0xA5, 0}));
    // Other areas keep their own bytes at the same offset.
    EXPECT_EQ(ReadImageRange(maUserFlash, 0x10, 1), ByteArray{0});
}

TEST_F(MemoryImageTest, EveryBufferReachesItsLastOffsetAndNoFurther)
{
    struct Case {
        MemoryArea area;
        std::uint32_t size;
    };
    // Each size is one more than a round number, so the last valid offset is the round number
    // itself: maPlcParameter with 0x1001 bytes ends at 0x1000.
    const Case cases[] = {{maRuntimeSystem, 0x200001}, {maUserFlash, 0x10001},  {maEeprom, 0x10001},
                          {maDataFlash, 0x40001},      {maFileFlash, 0x40001},  {maMemoryRetain, 0x10001},
                          {maVarRetain, 0x10001},      {maPlcParameter, 0x1001}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.area);
        EXPECT_EQ(ImageBufferSize(c.area), c.size);
        EXPECT_TRUE(PutImageByte(c.area, c.size - 1, 0x5A));
        EXPECT_EQ(ReadImageRange(c.area, c.size - 1, 1), ByteArray{0x5A});
        EXPECT_FALSE(PutImageByte(c.area, c.size, 0x5A));
        EXPECT_THROW(ReadImageRange(c.area, c.size - 1, 2), std::out_of_range);
    }
}

TEST_F(MemoryImageTest, AreasWithoutBufferDropStoresAndReadZeros)
{
    for (const MemoryArea area : {maNone, maRamData, maApplicationData, maUnknownArea, static_cast<MemoryArea>(-1)}) {
        SCOPED_TRACE(area);
        EXPECT_EQ(ImageBufferSize(area), 0u);
        // A store to an area without a buffer still reports success, so false means an offset past
        // a buffer's end, not an area that is not kept.
        EXPECT_TRUE(PutImageByte(area, 0x7FFFFFFF, 0x11));
        EXPECT_EQ(ReadImageRange(area, 0x7FFFFFFF, 4), ByteArray(4, 0));
        std::uint8_t value = 0x77;
        EXPECT_EQ(ReadNextImageByte(true, area, 1, value), irsLast);
        EXPECT_EQ(value, 0x77);
    }
}

TEST_F(MemoryImageTest, ClearImageZeroesEveryBuffer)
{
    // 0x1000 is the last offset of the smallest buffer, maPlcParameter, so one offset serves for
    // all eight.
    for (const MemoryArea area : {maRuntimeSystem, maUserFlash, maEeprom, maDataFlash, maFileFlash, maMemoryRetain,
                                  maVarRetain, maPlcParameter})
        ASSERT_TRUE(PutImageByte(area, 0x1000, 0xFF));
    ClearImage();
    for (const MemoryArea area : {maRuntimeSystem, maUserFlash, maEeprom, maDataFlash, maFileFlash, maMemoryRetain,
                                  maVarRetain, maPlcParameter})
        EXPECT_EQ(ReadImageRange(area, 0x0FFF, 2), ByteArray(2, 0)) << area;
}

TEST_F(MemoryImageTest, SequentialReaderTellsMoreLastAndBeyond)
{
    for (std::uint8_t i = 0; i < 4; ++i)
        ASSERT_TRUE(PutImageByte(maDataFlash, i, static_cast<std::uint8_t>(0x10 + i)));
    std::uint8_t value = 0;
    // The count of 2 is taken with the first flag; the zeros passed later do not change it. The
    // third call reports irsBeyond but still delivers byte 2.
    EXPECT_EQ(ReadNextImageByte(true, maDataFlash, 2, value), irsMore);
    EXPECT_EQ(value, 0x10);
    EXPECT_EQ(ReadNextImageByte(false, maDataFlash, 0, value), irsLast);
    EXPECT_EQ(value, 0x11);
    EXPECT_EQ(ReadNextImageByte(false, maDataFlash, 0, value), irsBeyond);
    EXPECT_EQ(value, 0x12);
    // The first flag starts over at offset 0, whatever was read before.
    EXPECT_EQ(ReadNextImageByte(true, maDataFlash, 1, value), irsLast);
    EXPECT_EQ(value, 0x10);
}

TEST_F(MemoryImageTest, SequentialReaderStopsAtTheBufferEnd)
{
    std::uint8_t value = 0;
    // The count is one more than the buffer holds. This call reads offset 0 and the loop 1 to
    // 0x1000, so the next read, at 0x1001, throws although the count is not used up.
    EXPECT_EQ(ReadNextImageByte(true, maPlcParameter, 0x1002, value), irsMore);
    for (int i = 1; i < 0x1001; ++i)
        ReadNextImageByte(false, maPlcParameter, 0, value);
    EXPECT_THROW(ReadNextImageByte(false, maPlcParameter, 0, value), std::out_of_range);
}

TEST_F(MemoryImageTest, SignatureWordsAreStoredLeastSignificantFirst)
{
    ASSERT_TRUE(StoreImageCrc(maUserFlash, 8, 0x1234, 2));
    EXPECT_EQ(ReadImageRange(maUserFlash, 8, 3), (ByteArray{0x34, 0x12, 0}));

    ASSERT_TRUE(StoreImageCrc(maUserFlash, 8, 0x12345678, 4));
    EXPECT_EQ(ReadImageRange(maUserFlash, 8, 5), (ByteArray{0x78, 0x56, 0x34, 0x12, 0}));
    ASSERT_TRUE(StoreImageCrc(maUserFlash, 0, static_cast<std::int32_t>(0xEDB88320u), 4));
    EXPECT_EQ(ReadImageRange(maUserFlash, 0, 4), (ByteArray{0x20, 0x83, 0xB8, 0xED}));

    // A width of 3 stores nothing yet returns true.
    ASSERT_TRUE(StoreImageCrc(maUserFlash, 0x20, 0x12345678, 3));
    EXPECT_EQ(ReadImageRange(maUserFlash, 0x20, 4), ByteArray(4, 0));
}

TEST_F(MemoryImageTest, SignatureThatWouldPassTheEndIsRefusedWhole)
{
    // 0x0FFE + 4 is 0x1002, past the size of 0x1001, and not even the bytes that would fit may be
    // written; from 0x0FFD the word just fits. With offset 0xFFFFFFFF a 32-bit sum would wrap to 3
    // and seem to fit.
    EXPECT_FALSE(StoreImageCrc(maPlcParameter, 0x0FFE, 0x12345678, 4));
    EXPECT_EQ(ReadImageRange(maPlcParameter, 0x0FFE, 3), ByteArray(3, 0));
    EXPECT_TRUE(StoreImageCrc(maPlcParameter, 0x0FFD, 0x12345678, 4));
    EXPECT_FALSE(StoreImageCrc(maPlcParameter, 0xFFFFFFFF, 0x12345678, 4));
}

} // namespace
} // namespace plclink
