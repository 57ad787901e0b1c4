/*
 * Pins how byte arrays are measured, joined, cut, compared and turned into text or numbers, with
 * the limits where each operation gives an empty result or throws. Most cases hand over a constant
 * or temporary array and check a new result. BytesToString is the exception: with its flag set it
 * also shortens the caller's array, so those cases check both.
 */
#include "plclink/link/base/ByteArray.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace plclink {
namespace {

TEST(ByteArray, LengthIsZeroForEmptyAndForOverlongArrays)
{
    EXPECT_EQ(ByteArrayLength(ByteArray{}), 0);
    EXPECT_EQ(ByteArrayLength(ByteArray(32767)), 32767);
    // 32767 is the largest 16-bit signed length; one byte more reads as 0, so a length of 0 does
    // not prove an array empty.
    EXPECT_EQ(ByteArrayLength(ByteArray(32768)), 0);
}

TEST(ByteArray, AppendsBuildNewArraysUpToTheLimit)
{
    const ByteArray a{1, 2};
    EXPECT_EQ(AppendByte(a, 3), (ByteArray{1, 2, 3}));
    EXPECT_EQ(AppendBytes(a, ByteArray{4}), (ByteArray{1, 2, 4}));
    EXPECT_TRUE(AppendBytes(ByteArray{}, ByteArray{}).empty());
    EXPECT_EQ(a, (ByteArray{1, 2}));
    EXPECT_EQ(AppendByte(ByteArray(32766), 7).size(), 32767u);
    // The limit holds for the result: 32766 + 1 bytes still fit, 32767 + 1 do not.
    EXPECT_THROW(AppendByte(ByteArray(32767), 7), std::length_error);
    EXPECT_THROW(AppendBytes(ByteArray(20000), ByteArray(20000)), std::length_error);
}

TEST(ByteArray, MidBytesCutsAtTheEnd)
{
    // Each byte equals its own index, so a wanted result reads as the positions cut out.
    const ByteArray ten{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    struct Case {
        std::int16_t start, count;
        ByteArray want;
    };
    // Start 8 with count 5 finds two bytes left and gives those. A start at or past the size, or a
    // negative count, gives an empty array.
    const Case cases[] = {
        {8, 5, {8, 9}}, {10, 1, {}}, {11, 3, {}}, {0, 0, {}}, {2, -1, {}}, {3, 2, {3, 4}}, {0, 32767, ten},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << "," << c.count);
        EXPECT_EQ(MidBytes(ten, c.start, c.count), c.want);
    }
    EXPECT_EQ(LeftBytes(ten, 3), (ByteArray{0, 1, 2}));
    // A negative start throws, unlike a start past the end.
    EXPECT_THROW(MidBytes(ten, -1, 2), std::out_of_range);
}

TEST(ByteArray, BytesEqualComparesLengthAndOrder)
{
    EXPECT_TRUE(BytesEqual(ByteArray{}, ByteArray{}));
    EXPECT_TRUE(BytesEqual(ByteArray{1, 2}, ByteArray{1, 2}));
    EXPECT_FALSE(BytesEqual(ByteArray{1, 2}, ByteArray{2, 1}));
    EXPECT_FALSE(BytesEqual(ByteArray{1, 2}, ByteArray{1, 2, 0}));
}

TEST(ByteArray, BytesToStringCutsTheCallersArrayAtTheFirstNul)
{
    ByteArray name{'A', 'B', 0, 'C'};
    EXPECT_EQ(BytesToString(name, true), "AB");
    EXPECT_EQ(name, (ByteArray{'A', 'B'}));

    ByteArray leadingNul{0, 'X'};
    EXPECT_EQ(BytesToString(leadingNul, true), "");
    EXPECT_TRUE(leadingNul.empty());

    ByteArray kept{'A', 0, 'C'};
    // The explicit length 3 keeps the bytes after the NUL, where a plain literal would end at "A".
    EXPECT_EQ(BytesToString(kept, false), std::string("A\0C", 3));
    EXPECT_EQ(kept.size(), 3u);
}

TEST(ByteArray, TextAndBytesMeetInWindows1252)
{
    ByteArray euroAndUmlaut{0x80, 0xE4};
    EXPECT_EQ(BytesToString(euroAndUmlaut, false), "\u20AC\u00E4");
    EXPECT_EQ(StringToBytes("\u20AC\u00E4x"), (ByteArray{0x80, 0xE4, 'x'}));
    // U+0416 has no byte in Windows-1252 and becomes a question mark, so this direction can lose
    // text.
    EXPECT_EQ(StringToBytes("\u0416"), (ByteArray{'?'}));
    EXPECT_TRUE(StringToBytes("").empty());
    EXPECT_EQ(BytesToHexString(ByteArray{0x00, 0xAB, 0x0F}), "00AB0F");
    EXPECT_EQ(BytesToHexString(ByteArray{}), "");
}

TEST(ByteArray, LittleEndianReads)
{
    const ByteArray bytes{0xFE, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(ReadWordLE(bytes), -2);
    EXPECT_EQ(ReadDWordLE(bytes), -2);
    EXPECT_EQ(ReadDWordLEUnsigned(bytes), 4294967294.0);
    // Too few bytes give 0 here, while the signed reads below throw.
    EXPECT_EQ(ReadDWordLEUnsigned(ByteArray{1, 2, 3}), 0.0);
    EXPECT_EQ(ReadDWordLE(ByteArray{0x78, 0x56, 0x34, 0x12}), 0x12345678);
    // Only the first four bytes are reversed; the fifth is dropped.
    EXPECT_EQ(ReverseDWordBytes(ByteArray{1, 2, 3, 4, 5}), (ByteArray{4, 3, 2, 1}));
    EXPECT_THROW(ReadWordLE(ByteArray{1}), std::out_of_range);
    EXPECT_THROW(ReadDWordLE(ByteArray{1, 2, 3}), std::out_of_range);
    EXPECT_THROW(ReverseDWordBytes(ByteArray{1, 2, 3}), std::out_of_range);
}

TEST(ByteArray, NumbersToLittleEndianBytes)
{
    struct Case {
        double value;
        ByteArray word, dword;
    };
    // The word is the low half of the double word: 65537 is 0x00010001 and leaves 01 00. -1 and
    // 4294967295 share one pattern.
    const Case cases[] = {
        {4294967295.0, {0xFF, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF}},  {-1, {0xFF, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF}},
        {-2147483648.0, {0x00, 0x00}, {0x00, 0x00, 0x00, 0x80}}, {0x12345678, {0x78, 0x56}, {0x78, 0x56, 0x34, 0x12}},
        {65537, {0x01, 0x00}, {0x01, 0x00, 0x01, 0x00}},         {0, {0, 0}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(WordToBytes(c.value), c.word);
        EXPECT_EQ(DWordToBytes(c.value), c.dword);
    }
    // The word is first rounded to a whole number, halves to even.
    EXPECT_EQ(WordToBytes(2.5), (ByteArray{2, 0}));
    // Cutting off the fraction would also turn 2.5 into 2; 3.5 giving 4 rules that out.
    EXPECT_EQ(WordToBytes(3.5), (ByteArray{4, 0}));
}

TEST(ByteArray, KeepAlphanumericBytesDropsEverythingElse)
{
    // The NUL in the middle is skipped and does not end the text; 0xC4, a letter in Windows-1252,
    // is dropped too.
    EXPECT_EQ(KeepAlphanumericBytes(ByteArray{' ', '3', '2', 0, '\r', 'a', 0xC4, 'Z'}),
              (ByteArray{'3', '2', 'a', 'Z'}));
}

} // namespace
} // namespace plclink
