/*
 * Checks that the ring hands messages out in the order they came in, both when it overflows and
 * when its indexes wrap. The messages carry running numbers, so a lost, repeated or misplaced one
 * shows up at once. The ring is global, so each test clears it first.
 */
#include "plclink/link/can/VciRxRing.h"

#include <gtest/gtest.h>

namespace plclink {
namespace {

VciRxMessage numbered(int n)
{
    VciRxMessage message;
    message.Value1 = static_cast<std::uint32_t>(n);
    message.Length = 2;
    message.Data[0] = static_cast<std::uint8_t>(n);
    message.Data[1] = static_cast<std::uint8_t>(n >> 8);
    return message;
}

TEST(VciRxRing, OverflowDropsTheOldestAndKeepsOrder)
{
    ClearVciRxRing();
    // 250 messages into 200 slots push out the first 50, so reading begins at 51.
    for (int n = 1; n <= 250; ++n)
        PushVciRxMessage(numbered(n));
    EXPECT_EQ(VciRxCount(), 200);
    VciRxMessage got;
    for (int n = 51; n <= 250; ++n) {
        ASSERT_TRUE(PopVciRxMessage(got));
        ASSERT_EQ(got.Value1, static_cast<std::uint32_t>(n));
    }
    EXPECT_FALSE(PopVciRxMessage(got));
    EXPECT_EQ(VciRxCount(), 0);
}

TEST(VciRxRing, InterleavedPushAndPopAcrossTheWrap)
{
    ClearVciRxRing();
    int next = 1;
    int expected = 1;
    VciRxMessage got;
    for (int round = 0; round < 5; ++round) {
        // Five rounds of 150 make 750 messages, which take the indexes past the last of the 200
        // slots three times without the ring ever filling up.
        for (int i = 0; i < 150; ++i)
            PushVciRxMessage(numbered(next++));
        for (int i = 0; i < 150; ++i) {
            ASSERT_TRUE(PopVciRxMessage(got));
            ASSERT_EQ(got.Value1, static_cast<std::uint32_t>(expected++));
        }
    }
    EXPECT_EQ(VciRxCount(), 0);
    ClearVciRxRing();
}

} // namespace
} // namespace plclink
