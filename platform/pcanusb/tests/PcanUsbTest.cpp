/*
 * Exercises the driver calls against a second bus participant, the fixture's peer, so that what
 * one side sends is checked on the other. The channel under test is process-wide, so each test
 * must leave it closed for the next.
 */
#include "platform/can/testing/CanTestSupport.h"
#include "platform/canadapter/AdapterBus.h"
#include "platform/canadapter/testing/AdapterPeerFixture.h"
#include "platform/pcanusb/pcan_usb.h"

#include <gtest/gtest.h>

namespace {

using platform::can::CanFrame;

class PcanUsbTest : public AdapterPeerFixture {
protected:
    void TearDown() override
    {
        // Also covers a test that an ASSERT ended early; when the channel is closed already, the
        // call only returns CAN_ERR_ILLOPERATION.
        pcanusb::CAN_Close();
        AdapterPeerFixture::TearDown();
    }
};

TEST_F(PcanUsbTest, InitWriteReadClose)
{
    pcanusb::TPCANMsg msg{};
    EXPECT_EQ(pcanusb::CAN_Read(&msg), pcanusb::CAN_ERR_ILLOPERATION) << "not initialised";
    ASSERT_EQ(pcanusb::CAN_Init(0x031C, pcanusb::CAN_INIT_TYPE_ST), pcanusb::CAN_ERR_OK);
    EXPECT_EQ(pcanusb::lastTimingWord(), 0x031C);
    EXPECT_EQ(pcanusb::CAN_Init(0x031C, pcanusb::CAN_INIT_TYPE_ST), pcanusb::CAN_ERR_HWINUSE);

    msg = {0x605, pcanusb::MSGTYPE_STANDARD, 3, {7, 8, 9}};
    ASSERT_EQ(pcanusb::CAN_Write(&msg), pcanusb::CAN_ERR_OK);
    CanFrame frame;
    ASSERT_TRUE(cantest::receiveWithin(peer, frame));
    EXPECT_EQ(frame, (CanFrame{0x605, false, false, 3, {7, 8, 9}}));

    EXPECT_EQ(pcanusb::CAN_Read(&msg), pcanusb::CAN_ERR_QRCVEMPTY);
    ASSERT_TRUE(peer.send({0x1ABCDE, true, false, 1, {1}})); // extended: not taken by a standard channel
    ASSERT_TRUE(peer.send({0x585, false, false, 2, {4, 5}}));
    // Polls because CAN_Read does not wait for arrival. The extended frame was sent first but is
    // dropped inside CAN_Read, so 0x585 is the first message returned.
    ASSERT_TRUE(cantest::waitFor([&] { return pcanusb::CAN_Read(&msg) == pcanusb::CAN_ERR_OK; }, 3000));
    EXPECT_EQ(msg.ID, 0x585u);
    EXPECT_EQ(msg.LEN, 2);
    EXPECT_EQ(msg.DATA[1], 5);
    EXPECT_EQ(pcanusb::CAN_Close(), pcanusb::CAN_ERR_OK);
    EXPECT_EQ(pcanusb::CAN_Write(&msg), pcanusb::CAN_ERR_ILLOPERATION);
}

TEST_F(PcanUsbTest, MissingBusOrTimingIsRefused)
{
    EXPECT_EQ(pcanusb::CAN_Init(0, pcanusb::CAN_INIT_TYPE_ST), pcanusb::CAN_ERR_ILLPARAMVAL);
    // With a valid timing word, opening the bus is the step that fails here.
    platform::can::setAdapterInterface(cantest::busName(cantest::freePort()));
    EXPECT_EQ(pcanusb::CAN_Init(0x031C, pcanusb::CAN_INIT_TYPE_ST), pcanusb::CAN_ERR_NODRIVER);
}

} // namespace
