/*
 * Checks the running signatures over 16-bit and 32-bit words, and the keyed transform of a target
 * id, against fixed values. Whole arrays go through SignatureOfBytes, while CrcAddByte collects
 * single bytes between calls until a word is full and then steps the signature. Those pending
 * bytes, the byte order flag and the target id key outlive a call, and the tests do not put them
 * back themselves, so they run on the fresh-state fixture.
 */
#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/Signatures.h"
#include "plclink/testing/FreshStateTest.h"

#include <gtest/gtest.h>

namespace plclink {
namespace {

using SignaturesTest = test::FreshStateTest;

TEST_F(SignaturesTest, WordSizeTwoVectors)
{
    struct Case {
        const char* name;
        ByteArray bytes;
        std::int32_t want;
    };
    // Words are little-endian. From 0 the first step gives 0x0201; the next shifts that left to
    // 0x0402 and XORs 0x0403, leaving 0x0001. In the second case bit 15 is shifted out, which XORs
    // in 0x1021.
    const Case cases[] = {
        {"two words", {0x01, 0x02, 0x03, 0x04}, 0x0001},
        {"feedback on the second word", {0x00, 0x80, 0x00, 0x00}, 0x1021},
        {"odd byte left out", {'a', 'b', 'c'}, 0x6261},
        {"nothing", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SignatureOfBytes(c.bytes, 2), c.want);
    }
    EXPECT_EQ(SignatureStep16(0xFFFF, ByteArray{0, 0}), (0xFFFE ^ 0x1021));
}

TEST_F(SignaturesTest, WordSizeFourVectors)
{
    struct Case {
        const char* name;
        ByteArray bytes;
        std::int32_t want;
    };
    // The first word 0x04030201 shifts to 0x08060402, and XOR with 0x08070605 gives 0x00010207. A
    // tapped bit feeds the lowest bit: 0x20 shifts to 0x40 and gains 1. Bit 31 is shifted out but
    // still feeds that 1.
    const Case cases[] = {
        {"two words", {1, 2, 3, 4, 5, 6, 7, 8}, 0x00010207},
        {"parity from the tap at bit 5", {0x20, 0, 0, 0, 0, 0, 0, 0}, 0x00000041},
        {"bit 31 drops out", {0, 0, 0, 0x80, 0, 0, 0, 0}, 0x00000001},
        {"three bytes are no word", {1, 2, 3}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SignatureOfBytes(c.bytes, 4), c.want);
    }
}

TEST_F(SignaturesTest, AccumulatorAdvancesOnlyOnAWholeWord)
{
    const ByteArray bytes{1, 2, 3, 4, 5, 6, 7, 8};
    std::int32_t signature = 0x11111111;
    signature = CrcAddByte(signature, bytes[0], true, 4);
    // The signature comes back unchanged until the fourth byte completes the word.
    EXPECT_EQ(signature, 0x11111111);
    signature = CrcAddByte(signature, bytes[1], false, 4);
    signature = CrcAddByte(signature, bytes[2], false, 4);
    EXPECT_EQ(signature, 0x11111111);
    signature = CrcAddByte(signature, bytes[3], false, 4);
    // Only bytes 1 to 4 were added, so the step must use just the first word of this longer array.
    EXPECT_EQ(signature, SignatureStep32(0x11111111, bytes));

    // A first flag drops a word left incomplete by the previous signature.
    CrcAddByte(0, 0x99, true, 2);
    std::int32_t fresh = 0;
    // If 0x99 were still pending, the first word would be 0x0199 and not 0x0201.
    for (std::size_t i = 0; i < 4; ++i)
        fresh = CrcAddByte(fresh, bytes[i], i == 0, 2);
    EXPECT_EQ(fresh, SignatureOfBytes(ByteArray{1, 2, 3, 4}, 2));
}

TEST_F(SignaturesTest, WordStepDependsOnTheWordSize)
{
    const ByteArray word{1, 2, 3, 4};
    // Starting from signature 0, a step returns the word itself, which shows its byte order and
    // width.
    EXPECT_EQ(CrcAddWord(0, word, 2), 0x0201);
    EXPECT_EQ(CrcAddWord(0, word, 4), 0x04030201);
    // A word size other than 2 or 4 gives 0 here, whatever the signature was.
    EXPECT_EQ(CrcAddWord(0x1234, word, 3), 0);
}

TEST_F(SignaturesTest, AlignToWordSize)
{
    EXPECT_EQ(AlignToWordSize(5, 2), 6);
    EXPECT_EQ(AlignToWordSize(8, 2), 8);
    EXPECT_EQ(AlignToWordSize(0, 2), 0);
    EXPECT_EQ(AlignToWordSize(5, 4), 8);
    EXPECT_EQ(AlignToWordSize(8, 4), 8);
    // Rounding up reaches 2 to the power of 32, which no 32-bit integer holds; the double does.
    EXPECT_EQ(AlignToWordSize(4294967293.0, 4), 4294967296.0);
}

TEST_F(SignaturesTest, TargetIdTransformWithTheDefaultKey)
{
    const ByteArray challenge = TargetIdChallenge();
    EXPECT_EQ(challenge, (ByteArray{0x5A, 0x3C, 0x96, 0xE1}));
    const ByteArray answer{0x10, 0x20, 0x30, 0x40};
    // Pinned values: the controller side computes the same from the same key.
    EXPECT_EQ(TransformTargetId(answer, challenge), (ByteArray{0x4D, 0xC0, 0x22, 0xD6}));
    EXPECT_EQ(TransformTargetId(ByteArray{0x86, 0xE4, 0x05, 0x56}, challenge), (ByteArray{0x78, 0x56, 0x34, 0x12}));
    // The flag is global and changes the result for the same answer and challenge.
    gMotorolaByteOrder = true;
    EXPECT_EQ(TransformTargetId(answer, challenge), (ByteArray{0x4C, 0x81, 0x72, 0xC6}));
}

TEST_F(SignaturesTest, EveryChallengeByteReachesTheTargetId)
{
    const ByteArray answer{0x10, 0x20, 0x30, 0x40};
    const ByteArray challenge = TargetIdChallenge();
    EXPECT_EQ(TransformTargetId(answer, ByteArray{1, 2, 3, 4}), (ByteArray{0x28, 0xB0, 0x89, 0x68}));
    EXPECT_NE(TransformTargetId(answer, ByteArray{1, 2, 3, 4}), TransformTargetId(answer, challenge));
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ByteArray changed = challenge;
        // Flips one bit in one byte at a time, so a challenge byte that the transform ignored
        // would fail under its own index.
        changed[i] ^= 0x01;
        EXPECT_NE(TransformTargetId(answer, changed), TransformTargetId(answer, challenge));
    }
}

TEST_F(SignaturesTest, TargetIdKeyIsASetting)
{
    const ByteArray answer{0x10, 0x20, 0x30, 0x40};
    // Must be computed before SetTargetIdKey below, since the transform uses the key in force at
    // the time of the call.
    const ByteArray withDefault = TransformTargetId(answer, TargetIdChallenge());
    // A copy, so the default key itself stays as it is.
    TargetIdKey other = kDefaultTargetIdKey;
    other.constants[0] ^= 0xFF;
    SetTargetIdKey(other);
    EXPECT_EQ(CurrentTargetIdKey(), other);
    EXPECT_NE(TransformTargetId(answer, TargetIdChallenge()), withDefault);
    other.challenge = {1, 2, 3, 4};
    SetTargetIdKey(other);
    // The challenge is part of the key, so setting a key also changes what TargetIdChallenge
    // returns.
    EXPECT_EQ(TargetIdChallenge(), (ByteArray{1, 2, 3, 4}));
    // An answer shorter than four bytes throws and is not padded.
    EXPECT_THROW(TransformTargetId(ByteArray{1, 2, 3}, TargetIdChallenge()), std::out_of_range);
}

} // namespace
} // namespace plclink
