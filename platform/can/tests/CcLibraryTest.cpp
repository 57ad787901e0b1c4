/*
 * Drives the C interface of can.h against a virtual bus: the fixture hosts the hub in this process
 * and keeps a CanBus on it as the far end, while each test works through a handle from CanOpenA.
 * What one side sends must come out at the other, cut down by the selection and with its true
 * length. The last test puts the hub in a child process instead, so that killing it takes the
 * network away from under an open handle.
 */
#include "platform/can/testing/CanTestSupport.h"

#include "platform/can/can.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstring>
#include <vector>

using platform::can::CanBus;
using platform::can::CanFrame;

namespace {

// The identifiers 0..254, as the network service hands them over.
std::vector<std::uint32_t> deviceSelection()
{
    // The first element is the count of the identifiers after it, not an identifier: 255 here,
    // then 0 to 254, so 256 elements in all. The array is passed without a length, so count and
    // entries must agree.
    std::vector<std::uint32_t> sel{255};
    for (std::uint32_t id = 0; id < 255; ++id)
        sel.push_back(id);
    return sel;
}

class CcLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_port = cantest::processHubPort();
        // This bus hosts the hub, so it must be open before openNetwork is called: CanOpenA does
        // not host one itself and returns 0 where nobody does.
        ASSERT_TRUE(m_device.open(cantest::busName(m_port), cantest::virtualBus(true)));
    }
    std::int32_t openNetwork() { return CanOpenA(cantest::busName(m_port).c_str(), 6, 1); }

    // Receives with time-out 0 until a message comes or a bounded time passes.
    std::int32_t receive(std::int32_t handle, CanMessage& msg, std::uint32_t& len)
    {
        const auto sel = deviceSelection();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        // Any result but CAN_NO_MESSAGE ends the loop, errors included, so callers see a failure
        // at once; CAN_NO_MESSAGE comes back only when the 3 seconds ran out.
        std::int32_t rc = CAN_NO_MESSAGE;
        while (std::chrono::steady_clock::now() < end)
            if ((rc = CanReceive(handle, &msg, &len, sel.data(), 0)) != CAN_NO_MESSAGE)
                break;
        return rc;
    }

    quint16 m_port = 0;
    CanBus m_device; // plays a device on the network
};

TEST_F(CcLibrary, OpenRefusesWrongVersionAndMissingNetwork)
{
    // Same arguments as openNetwork but for the 5 in place of 6, so the refusal can only come from
    // the version.
    EXPECT_EQ(CanOpenA(cantest::busName(m_port).c_str(), 5, 1), 0);
    EXPECT_EQ(CanOpenA("", 6, 1), 0);
    EXPECT_EQ(CanOpenA(nullptr, 6, 1), 0);
    // Nobody hosts a hub on a fresh free port, so there is no network to join.
    EXPECT_EQ(CanOpenA(cantest::busName(cantest::freePort()).c_str(), 6, 1), 0);
    EXPECT_EQ(CanClose(0), CAN_ERR_HANDLE);
    const std::int32_t h = openNetwork();
    ASSERT_NE(h, 0);
    EXPECT_EQ(CanClose(h), CAN_OK);
    EXPECT_EQ(CanClose(h), CAN_ERR_HANDLE);
}

TEST_F(CcLibrary, ReceiveTakesOnlySelectedStandardIdentifiers)
{
    const std::int32_t h = openNetwork();
    ASSERT_NE(h, 0);
    // Frames outside the selection (0xFF, 0x100, extended 5, remote 7) are passed over.
    ASSERT_TRUE(m_device.send({0xFF, false, false, 6, {1, 1, 1, 1, 1, 1}}));
    ASSERT_TRUE(m_device.send({0x100, false, false, 6, {2, 2, 2, 2, 2, 2}}));
    ASSERT_TRUE(m_device.send({0x5, true, false, 6, {3, 3, 3, 3, 3, 3}}));
    ASSERT_TRUE(m_device.send({0x7, false, true, 0, {}}));
    // The two selected frames sit on the edges of the selection, 0 and 0xFE (254). They are sent
    // last, so receiving them first shows that the four before them were skipped.
    ASSERT_TRUE(m_device.send({0x0, false, false, 6, {0x64, 0, 0x78, 0x56, 0x34, 0x12}}));
    ASSERT_TRUE(m_device.send({0xFE, false, false, 2, {9, 9}}));

    CanMessage msg{};
    std::uint32_t len = 6;
    ASSERT_EQ(receive(h, msg, len), CAN_OK);
    EXPECT_EQ(msg.Id, 0x0u);
    EXPECT_EQ(len, 6u);
    EXPECT_EQ((std::array<std::uint8_t, 8>{0x64, 0, 0x78, 0x56, 0x34, 0x12, 0, 0}),
              (std::array<std::uint8_t, 8>{msg.Data[0], msg.Data[1], msg.Data[2], msg.Data[3], msg.Data[4], msg.Data[5],
                                           msg.Data[6], msg.Data[7]}));
    // Without this fill the check of Data[2] below would prove little, as the first message left
    // 0x78 there but zeros in its last two bytes.
    std::memset(msg.Data, 0xAA, sizeof msg.Data);
    ASSERT_EQ(receive(h, msg, len), CAN_OK);
    EXPECT_EQ(msg.Id, 0xFEu);
    EXPECT_EQ(len, 2u) << "the true length, so that a short message can be told";
    EXPECT_EQ(msg.Data[2], 0) << "bytes past the length hold nothing of an earlier message";
    CanClose(h);
}

TEST_F(CcLibrary, ReceiveManyTakesTheSelectedMessagesAtOnce)
{
    const std::int32_t h = openNetwork();
    ASSERT_NE(h, 0);
    const auto sel = deviceSelection();
    ASSERT_TRUE(m_device.send({0x05, false, false, 6, {0x64, 0, 1, 2, 3, 4}}));
    ASSERT_TRUE(m_device.send({0x100, false, false, 6, {9, 9, 9, 9, 9, 9}})); // not selected
    ASSERT_TRUE(m_device.send({0x06, false, false, 2, {0x65, 0}}));
    ASSERT_TRUE(m_device.send({0x07, false, false, 8, {1, 2, 3, 4, 5, 6, 7, 8}}));

    std::array<CanMessage, 4> msgs{};
    for (CanMessage& m : msgs)
        std::memset(m.Data, 0xAA, sizeof m.Data);
    std::array<std::uint32_t, 4> lens{};
    // Capacity 4 is only reached with the unselected message: the call takes all four at once.
    std::int32_t got = 0;
    // Polls until the first messages arrive; an error code ends the wait too and then fails the
    // count of 3 below.
    ASSERT_TRUE(cantest::waitFor(
        [&] { return (got = CanReceiveMany(h, msgs.data(), lens.data(), 4, sel.data(), 20)) != CAN_NO_MESSAGE; }));
    // The second call appends behind what came first: with got at 2 it writes from msgs[2] on and
    // may take 2 more. Its longer time-out leaves the late ones time to arrive.
    if (got < 3) // the hub may have forwarded them in two reads
        got += CanReceiveMany(h, msgs.data() + got, lens.data() + got, 4 - static_cast<std::uint32_t>(got), sel.data(),
                              500);
    ASSERT_EQ(got, 3);
    EXPECT_EQ(msgs[0].Id, 0x05u);
    EXPECT_EQ(lens[0], 6u);
    EXPECT_EQ(msgs[1].Id, 0x06u);
    EXPECT_EQ(lens[1], 2u);
    EXPECT_EQ(msgs[1].Data[2], 0) << "bytes past the length are zero";
    EXPECT_EQ(msgs[2].Id, 0x07u);
    EXPECT_EQ(msgs[2].Data[7], 8);

    // The unselected 0x100 was consumed on the way and does not stay queued, so nothing is left to
    // receive.
    EXPECT_EQ(CanReceiveMany(h, msgs.data(), lens.data(), 4, sel.data(), 1), CAN_NO_MESSAGE);
    EXPECT_EQ(CanReceiveMany(h, msgs.data(), lens.data(), 0, sel.data(), 1), CAN_ERR_ARGUMENT);
    EXPECT_EQ(CanReceiveMany(h, nullptr, lens.data(), 4, sel.data(), 1), CAN_ERR_ARGUMENT);
    // An offset of 1000 gives a number that no open handle has here.
    EXPECT_EQ(CanReceiveMany(h + 1000, msgs.data(), lens.data(), 4, sel.data(), 1), CAN_ERR_HANDLE);
    CanClose(h);
}

TEST_F(CcLibrary, SendPutsTheMessageOnTheBus)
{
    const std::int32_t h = openNetwork();
    ASSERT_NE(h, 0);
    // The two 0xEE bytes lie past the length 6 given to CanSend and must not reach the bus.
    const CanMessage msg{0x40A, {0x64, 0x00, 0x01, 0x00, 0x00, 0x00, 0xEE, 0xEE}};
    EXPECT_EQ(CanSend(h, &msg, 6, 0), CAN_OK);
    CanFrame f;
    ASSERT_TRUE(cantest::receiveWithin(m_device, f));
    EXPECT_EQ(f, (CanFrame{0x40A, false, false, 6, {0x64, 0x00, 0x01, 0x00, 0x00, 0x00}}));
    // A classic CAN frame carries at most 8 data bytes, so 9 is the first length refused.
    EXPECT_EQ(CanSend(h, &msg, 9, 0), CAN_ERR_ARGUMENT);
    EXPECT_EQ(CanSend(h + 1000, &msg, 6, 0), CAN_ERR_HANDLE);
    CanClose(h);
}

TEST(CcLibraryLostNetwork, CallsFailWhileTheBusIsGoneAndTheHandleRecovers)
{
    // A port of its own, as the hub must live in another process that can be killed without ending
    // the tests.
    const quint16 port = cantest::freePort();
    cantest::HubProcess hub(port);
    ASSERT_TRUE(hub.start());
    const std::int32_t h = CanOpenA(cantest::busName(port).c_str(), 6, 1);
    ASSERT_NE(h, 0);
    const auto sel = deviceSelection();
    CanMessage msg{};
    std::uint32_t len = 6;

    hub.kill();
    // The loss shows only after the connection is seen to break, so the first calls may still
    // report no message.
    EXPECT_TRUE(cantest::waitFor([&] { return CanReceive(h, &msg, &len, sel.data(), 0) == CAN_ERR_NETWORK; }));
    EXPECT_EQ(CanSend(h, &msg, 6, 0), CAN_ERR_NETWORK);

    // The hub comes back on the same port and h is not opened again: the handle has to rejoin by
    // itself.
    ASSERT_TRUE(hub.start());
    CanBus device;
    ASSERT_TRUE(device.open(cantest::busName(port), cantest::virtualBus()));
    EXPECT_TRUE(cantest::waitFor([&] {
        // Sent anew on each poll, because a frame that goes out before the handle has rejoined
        // does not reach it.
        device.send({0x11, false, false, 6, {1, 0, 2, 0, 0, 0}});
        return CanReceive(h, &msg, &len, sel.data(), 0) == CAN_OK;
    }));
    EXPECT_EQ(msg.Id, 0x11u);
    CanClose(h);
}

} // namespace
