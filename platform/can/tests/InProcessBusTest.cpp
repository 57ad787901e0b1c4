/*
 * Checks buses whose name starts with inprocess:, which join by name inside this process without
 * any plugin or hub. A send puts its frames straight into the queues of the other open members, so
 * the tests can receive with no or very short waits. A batch goes out whole or not at all.
 */
#include "platform/can/testing/CanTestSupport.h"

#include <gtest/gtest.h>

using platform::can::BusOptions;
using platform::can::CanBus;
using platform::can::CanFrame;

namespace {

TEST(InProcessBus, MembersOfOneNameShareABusWhateverThePlugin)
{
    BusOptions options;
    // No such plugin exists, so the opens below succeed only if the name alone decides.
    options.plugin = "nosuchplugin";
    CanBus a, b, other;
    ASSERT_TRUE(a.open("inprocess:bench", options));
    ASSERT_TRUE(b.open("inprocess:bench", options));
    ASSERT_TRUE(other.open("inprocess:elsewhere", options));

    const std::vector<CanFrame> frames{{0x1, false, false, 1, {1}},
                                       {0x1ABCDEF0, true, false, 8, {1, 2, 3, 4, 5, 6, 7, 8}}};
    ASSERT_TRUE(a.send(frames));
    std::vector<CanFrame> got;
    EXPECT_EQ(b.receiveMany(got, 10, 1, std::chrono::microseconds(0)), CanBus::Receive::Frame)
        << "the frames are there when the send returns";
    EXPECT_EQ(got, frames);
    CanFrame f;
    EXPECT_EQ(a.receive(f, std::chrono::milliseconds(5)), CanBus::Receive::Empty) << "never echoed to its sender";
    EXPECT_EQ(other.receive(f, std::chrono::milliseconds(5)), CanBus::Receive::Empty);

    b.close();
    // With b closed no other member is left, and the send still succeeds.
    ASSERT_TRUE(a.send(frames[0]));
    CanBus c;
    ASSERT_TRUE(c.open("inprocess:bench", options));
    EXPECT_EQ(c.receive(f, std::chrono::milliseconds(5)), CanBus::Receive::Empty)
        << "a bus keeps no frames for late members";
    ASSERT_TRUE(c.send(frames[0]));
    ASSERT_EQ(a.receive(f, std::chrono::milliseconds(5)), CanBus::Receive::Frame);
    EXPECT_EQ(f, frames[0]);
}

TEST(InProcessBus, InvalidFramesRefuseTheWholeBatch)
{
    CanBus a, b;
    ASSERT_TRUE(a.open("inprocess:refuse"));
    ASSERT_TRUE(b.open("inprocess:refuse"));
    // 0x800 is one above 0x7FF, the highest 11-bit identifier; the valid frame ahead of it must
    // not be delivered either.
    EXPECT_FALSE(a.send(std::vector<CanFrame>{{0x1, false, false, 1, {1}}, {0x800, false, false, 0, {}}}));
    CanFrame f;
    EXPECT_EQ(b.receive(f, std::chrono::milliseconds(5)), CanBus::Receive::Empty);
}

} // namespace
