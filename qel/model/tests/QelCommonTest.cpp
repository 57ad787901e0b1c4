/*
 * These tests fix the bit layout of the 32-bit data key and the 8-byte record that carries a key
 * and a value. Records are encoded singly or appended to a block, then decoded from a whole block
 * or from a QelMsgStream fed in pieces. The stream holds back an unfinished record between feeds,
 * while decoding a block drops it.
 */
#include "qel/model/Qel_common.h"

#include <gtest/gtest.h>

namespace qel {
namespace {

TEST(DataKey, FieldsGoToTheirBitsAndBack)
{
    // From the top: PGN in 16 bits, device in 8, service in 4 and server in the lowest 4, so
    // 0xABCD, 0x12, 5 and 3 make 0xABCD1253.
    const DataKey key = makeDataKey(0x3, 0x5, 0x12, 0xABCD);
    EXPECT_EQ(key, 0xABCD1253u);
    EXPECT_EQ(splitDataKey(key), (DataKeyFields{3, 5, 0x12, 0xABCD}));
    // Server and service keep their low 4 bits; device and PGN their own width.
    EXPECT_EQ(makeDataKey(0x13, 0x24, 0x1FF, 0x1FFFF), 0xFFFFFF43u);
    EXPECT_EQ(makeDataKey(DataKeyFields{0, 0, 0xFF, 0xFFFF}), 0xFFFFFF00u);
}

TEST(QelMsg, EncodesLittleEndianKeyThenValue)
{
    const stc_qel_msg msg{0x04030201u, 0x88776655u};
    const QelMsgBytes bytes = encodeQelMsg(msg);
    EXPECT_EQ(bytes, (QelMsgBytes{0x01, 0x02, 0x03, 0x04, 0x55, 0x66, 0x77, 0x88}));
    EXPECT_EQ(decodeQelMsg(bytes), msg);
}

TEST(QelMsg, BlockOfRecordsDropsTrailingPartialRecord)
{
    // Two records of 8 bytes and one stray byte make 17, of which two whole records can be
    // decoded.
    std::vector<std::uint8_t> block;
    appendQelMsg(block, {1, 2});
    appendQelMsg(block, QEL_CONTROL_MSG);
    block.push_back(0x42);
    ASSERT_EQ(block.size(), 17u);
    const auto msgs = decodeQelMsgs(block);
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(msgs[0], (stc_qel_msg{1, 2}));
    EXPECT_EQ(msgs[1], (stc_qel_msg{CONTROL_KEY, 0xFFFFFFFFu}));
}

TEST(QelMsg, AStreamGivesUpItsWholeRecordsAndKeepsThePartialOneForTheRest)
{
    std::vector<std::uint8_t> whole;
    appendQelMsg(whole, {1, 2});
    appendQelMsg(whole, {3, 4});
    appendQelMsg(whole, QEL_CONTROL_MSG);
    // The span points into the vector's storage, so nothing may be appended to whole from here on.
    const std::span<const std::uint8_t> bytes(whole);
    // In three blocks, cut at any two places.
    for (std::size_t first = 0; first <= bytes.size(); ++first) {
        // Starting at first also tries empty blocks, which must neither deliver nor lose anything.
        for (std::size_t second = first; second <= bytes.size(); ++second) {
            SCOPED_TRACE(std::to_string(first) + " " + std::to_string(second));
            QelMsgStream stream;
            std::vector<stc_qel_msg> got;
            const auto feed = [&](std::size_t from, std::size_t to) {
                stream.feed(bytes.subspan(from, to - from), [&](const stc_qel_msg& msg) { got.push_back(msg); });
                EXPECT_EQ(got.size(), to / QEL_MSG_SIZE) << "every record complete by then, and no more";
            };
            feed(0, first);
            feed(first, second);
            feed(second, bytes.size());
            EXPECT_EQ(got, decodeQelMsgs(bytes));
        }
    }

    QelMsgStream begun;
    std::vector<stc_qel_msg> got;
    const auto keep = [&](const stc_qel_msg& msg) { got.push_back(msg); };
    // Without clear(), the 5 kept bytes would be completed by the next 3 and come out as a false
    // record {1, 0x302}.
    begun.feed(bytes.first(5), keep);
    begun.clear();
    begun.feed(bytes.subspan(8, 8), keep);
    EXPECT_EQ(got, (std::vector<stc_qel_msg>{{3, 4}})) << "the begun record is forgotten";
}

} // namespace
} // namespace qel
