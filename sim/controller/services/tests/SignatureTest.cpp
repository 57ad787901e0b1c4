#include "sim/controller/services/Signature.h"
#include "sim/controller/services/WireBytes.h"

#include <gtest/gtest.h>

namespace sim::controller {
namespace {

TEST(SignatureTest, GoldenVectorsOfBothWordSizes)
{
    struct Case {
        Bytes bytes;
        int wordSize;
        std::uint32_t want;
    };
    const Case cases[] = {
        {{0x01, 0x02, 0x03, 0x04}, 2, 0x0001},
        {{0x00, 0x80, 0x00, 0x00}, 2, 0x1021}, // feedback on the second word
        {{'a', 'b', 'c'}, 2, 0x6261},          // the odd byte is left out
        {{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}, 4, 0x00010207},
        {{0x20, 0, 0, 0, 0, 0, 0, 0}, 4, 0x00000041}, // parity from the tap at bit 5
        {{0, 0, 0, 0x80, 0, 0, 0, 0}, 4, 0x00000001}, // bit 31 drops out
        {{}, 4, 0},
        {{1, 2, 3, 4}, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(signatureOf(c.bytes, c.wordSize), c.want);
    }
}

TEST(SignatureTest, PaddingCountsThePartialWordAsIfFilledWithZeros)
{
    EXPECT_EQ(signatureOf(Bytes{'a', 'b', 'c'}, 2, true), signatureOf(Bytes{'a', 'b', 'c', 0}, 2));
    EXPECT_EQ(signatureOf(Bytes{1, 2, 3, 4, 5}, 4, true), signatureOf(Bytes{1, 2, 3, 4, 5, 0, 0, 0}, 4));
}

} // namespace
} // namespace sim::controller
