// The receive queue behind every bus, seen through buses inside this process.
#include "platform/can/testing/CanTestSupport.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <thread>

using platform::can::CanBus;
using platform::can::CanFrame;

namespace {

bool readable(int fd)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

TEST(ReceiveQueue, ArrivalDescriptorIsReadableWhileFramesWait)
{
    CanBus a, b;
    ASSERT_TRUE(a.open("inprocess:signal"));
    ASSERT_TRUE(b.open("inprocess:signal"));
    const int fd = b.arrivalDescriptor();
    ASSERT_GE(fd, 0);
    EXPECT_EQ(b.arrivalDescriptor(), fd);
    EXPECT_FALSE(readable(fd));
    ASSERT_TRUE(a.send({0x1, false, false, 0, {}}));
    ASSERT_TRUE(a.send({0x2, false, false, 0, {}}));
    EXPECT_TRUE(readable(fd));
    CanFrame f;
    ASSERT_EQ(b.receive(f, std::chrono::microseconds(0)), CanBus::Receive::Frame);
    EXPECT_TRUE(readable(fd)) << "one frame still waits";
    ASSERT_EQ(b.receive(f, std::chrono::microseconds(0)), CanBus::Receive::Frame);
    EXPECT_FALSE(readable(fd));

    // Frames that came before the descriptor was asked for count too.
    CanBus late;
    ASSERT_TRUE(late.open("inprocess:signal"));
    ASSERT_TRUE(a.send({0x3, false, false, 0, {}}));
    EXPECT_TRUE(readable(late.arrivalDescriptor()));
}

TEST(ReceiveQueue, ManyTakesWhatIsQueuedInOrderUpToTheMost)
{
    CanBus a, b;
    ASSERT_TRUE(a.open("inprocess:many"));
    ASSERT_TRUE(b.open("inprocess:many"));
    for (std::uint32_t id = 1; id <= 5; ++id)
        ASSERT_TRUE(a.send({id, false, false, 0, {}}));
    std::vector<CanFrame> got;
    // Fewer than enough are there: it waits out its time and then takes them.
    ASSERT_EQ(b.receiveMany(got, 3, 3, std::chrono::milliseconds(1)), CanBus::Receive::Frame);
    ASSERT_EQ(b.receiveMany(got, 100, 100, std::chrono::milliseconds(1)), CanBus::Receive::Frame);
    ASSERT_EQ(got.size(), 5u);
    for (std::uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(got[i].id, i + 1);
    EXPECT_EQ(b.receiveMany(got, 100, 1, std::chrono::milliseconds(1)), CanBus::Receive::Empty);

    // A waiter for a batch is woken by the frame that completes it.
    std::thread sender([&] {
        for (std::uint32_t id = 1; id <= 4; ++id)
            a.send({id, false, false, 0, {}});
    });
    got.clear();
    while (got.size() < 4)
        ASSERT_EQ(b.receiveMany(got, 4 - got.size(), 4 - got.size(), std::chrono::seconds(10)), CanBus::Receive::Frame);
    sender.join();
    EXPECT_EQ(got.back().id, 4u);

    b.close();
    EXPECT_EQ(b.receiveMany(got, 1, 1, std::chrono::seconds(10)), CanBus::Receive::Lost);
}

} // namespace
