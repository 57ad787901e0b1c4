// The stand-in PCANBasic library through its own entry points, with a peer on its channel's bus.
#include "platform/pcanbasic/PCANBasic.h"
#include "platform/pcanbasic/StandInControl.h"
#include "testsupport/CanTestPeer.h"
#include "testsupport/EventWait.h"
#include "testsupport/TestPorts.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <optional>

namespace {

// Decimal 82, which is how the channel appears in the call log.
constexpr TPCANHandle kChannel = 0x52;

bool readable(int fd, int waitMs)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, waitMs) > 0;
}

// Gives each test the channel uninitialised, its bus name set to the one the peer uses, and no
// faults left over. The settings live in the library rather than in the fixture, so they are
// cleared on both sides of a test.
class StandIn : public ::testing::Test {
protected:
    void SetUp() override
    {
        control.clearSettings();
        control.setChannelBus(kChannel, testsupport::processBusName());
    }
    void TearDown() override
    {
        // The result is ignored because a test may have uninitialised the channel itself or never
        // initialised it.
        CAN_Uninitialize(kChannel);
        control.clearSettings();
    }
    // The receive descriptor, once the next message has reached the channel's queue.
    std::optional<int> eventWhenReadable()
    {
        std::uint32_t fd = 0;
        if (CAN_GetValue(kChannel, PCAN_RECEIVE_EVENT, &fd, sizeof fd) != PCAN_ERROR_OK)
            return std::nullopt;
        // Messages arrive through the reader thread, so the descriptor is polled repeatedly rather
        // than once.
        if (!testsupport::waitFor([&] { return readable(static_cast<int>(fd), 0); }, 3000))
            return std::nullopt;
        return static_cast<int>(fd);
    }

    pcanbasic::StandInControl control{PCANBASIC_STANDIN_PATH};
    testsupport::CanTestPeer peer{testsupport::processBusName(), true};
};

// Follows one channel through its whole life: initialised, filtered, read, reset, written to and
// uninitialised, with the status and condition checked on the way.
TEST_F(StandIn, ChannelReceivesThroughItsFilterAndSignalsWhileMessagesWait)
{
    std::uint32_t condition = 0;
    ASSERT_EQ(CAN_GetValue(kChannel, PCAN_CHANNEL_CONDITION, &condition, sizeof condition), PCAN_ERROR_OK);
    EXPECT_EQ(condition, PCAN_CHANNEL_AVAILABLE);
    EXPECT_EQ(CAN_GetStatus(kChannel), PCAN_ERROR_INITIALIZE);
    ASSERT_EQ(CAN_Initialize(kChannel, PCAN_BAUD_250K, 0, 0, 0), PCAN_ERROR_OK);
    EXPECT_EQ(CAN_Initialize(kChannel, PCAN_BAUD_250K, 0, 0, 0), PCAN_ERROR_INUSE);
    EXPECT_EQ(CAN_GetStatus(kChannel), PCAN_ERROR_OK);
    ASSERT_EQ(CAN_GetValue(kChannel, PCAN_CHANNEL_CONDITION, &condition, sizeof condition), PCAN_ERROR_OK);
    EXPECT_EQ(condition, PCAN_CHANNEL_OCCUPIED);

    std::uint32_t closed = PCAN_FILTER_CLOSE;
    // Closing first drops any earlier ranges, so that 0 to 255 is the entire filter.
    ASSERT_EQ(CAN_SetValue(kChannel, PCAN_MESSAGE_FILTER, &closed, sizeof closed), PCAN_ERROR_OK);
    ASSERT_EQ(CAN_FilterMessages(kChannel, 0, 255, PCAN_MODE_STANDARD), PCAN_ERROR_OK);
    TPCANMsg msg{};
    EXPECT_EQ(CAN_Read(kChannel, &msg, nullptr), PCAN_ERROR_QRCVEMPTY);

    // Sent before the message that passes, so that the later check for an empty queue can show
    // this one was dropped and not merely late.
    ASSERT_TRUE(peer.send(0x123, {1, 2, 3, 4, 5, 6})); // outside 0..255
    ASSERT_TRUE(peer.send(0x05, {0x64, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06}));
    const std::optional<int> event = eventWhenReadable();
    ASSERT_TRUE(event);
    TPCANTimestamp stamp{};
    ASSERT_EQ(CAN_Read(kChannel, &msg, &stamp), PCAN_ERROR_OK);
    EXPECT_EQ(msg.ID, 0x05u);
    EXPECT_EQ(msg.MSGTYPE, PCAN_MESSAGE_STANDARD);
    EXPECT_EQ(msg.LEN, 8);
    EXPECT_EQ(msg.DATA[7], 0x06);
    // The one queued message has been read, and with it the descriptor was cleared.
    EXPECT_FALSE(readable(*event, 0)) << "the queue is empty again";
    EXPECT_EQ(CAN_Read(kChannel, &msg, nullptr), PCAN_ERROR_QRCVEMPTY) << "0x123 did not pass the filter";

    // CAN_Reset empties the receive queue.
    ASSERT_TRUE(peer.send(0x06, {1, 0, 2, 0, 0, 0}));
    // Without this wait the reset could run on an empty queue and the message arrive after it.
    ASSERT_TRUE(eventWhenReadable());
    ASSERT_EQ(CAN_Reset(kChannel), PCAN_ERROR_OK);
    EXPECT_FALSE(readable(*event, 0));
    EXPECT_EQ(CAN_Read(kChannel, &msg, nullptr), PCAN_ERROR_QRCVEMPTY);

    msg = TPCANMsg{0x40A, PCAN_MESSAGE_STANDARD, 6, {0x64, 0x00, 0x01, 0x00, 0x00, 0x00}};
    ASSERT_EQ(CAN_Write(kChannel, &msg), PCAN_ERROR_OK);
    const auto written = peer.receiveFrom(0x40A);
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, (std::vector<std::uint8_t>{0x64, 0x00, 0x01, 0x00, 0x00, 0x00}));

    EXPECT_EQ(CAN_Uninitialize(kChannel), PCAN_ERROR_OK);
    EXPECT_EQ(CAN_Read(kChannel, &msg, nullptr), PCAN_ERROR_INITIALIZE);
    EXPECT_EQ(CAN_Uninitialize(kChannel), PCAN_ERROR_INITIALIZE);
}

// Sets each kind of fault in turn on a working channel and checks that it replaces the real
// answer; the bus error and the read failure are also lifted again.
TEST_F(StandIn, FaultsOnRequestLastUntilCleared)
{
    ASSERT_EQ(CAN_Initialize(kChannel, PCAN_BAUD_250K, 0, 0, 0), PCAN_ERROR_OK);

    control.setBusError(kChannel, PCAN_ERROR_BUSOFF);
    EXPECT_EQ(CAN_GetStatus(kChannel), PCAN_ERROR_BUSOFF);
    TPCANMsg msg{0x401, PCAN_MESSAGE_STANDARD, 6, {1, 0, 9, 0, 0, 0}};
    EXPECT_EQ(CAN_Write(kChannel, &msg), PCAN_ERROR_BUSOFF);
    EXPECT_FALSE(peer.receiveFrom(0x401, 200)) << "refused writes stay off the bus";
    control.setBusError(kChannel, 0);
    EXPECT_EQ(CAN_GetStatus(kChannel), PCAN_ERROR_OK);

    control.setReadFailure(kChannel, PCAN_ERROR_ILLPARAMVAL);
    ASSERT_TRUE(peer.send(0x07, {1, 0, 2, 0, 0, 0}));
    // A read failure leaves reception alone: the message is still queued and signalled.
    ASSERT_TRUE(eventWhenReadable());
    EXPECT_EQ(CAN_Read(kChannel, &msg, nullptr), PCAN_ERROR_ILLPARAMVAL);
    EXPECT_EQ(CAN_Read(kChannel, &msg, nullptr), PCAN_ERROR_ILLPARAMVAL) << "for as long as it is set";
    control.setReadFailure(kChannel, 0);
    // Succeeds with the message sent above, since the two failed reads did not take it.
    EXPECT_EQ(CAN_Read(kChannel, &msg, nullptr), PCAN_ERROR_OK);

    control.setCondition(kChannel, 0);
    // Starts at a value that is none of the conditions, so the 0 found afterwards must have been
    // written by the call.
    std::uint32_t condition = 9;
    ASSERT_EQ(CAN_GetValue(kChannel, PCAN_CHANNEL_CONDITION, &condition, sizeof condition), PCAN_ERROR_OK);
    EXPECT_EQ(condition, PCAN_CHANNEL_UNAVAILABLE);
}

TEST_F(StandIn, MissingBusAndBadArgumentsAreRefused)
{
    control.setChannelBus(kChannel, testsupport::unusedBusName());
    // The failed attempt leaves the channel uninitialised, which is why the later call can succeed
    // instead of reporting PCAN_ERROR_INUSE.
    EXPECT_EQ(CAN_Initialize(kChannel, PCAN_BAUD_250K, 0, 0, 0), PCAN_ERROR_HWNOTFOUND);
    control.setChannelBus(kChannel, testsupport::processBusName());
    EXPECT_EQ(CAN_Initialize(kChannel, 0, 0, 0, 0), PCAN_ERROR_ILLPARAMVAL);
    ASSERT_EQ(CAN_Initialize(kChannel, PCAN_BAUD_250K, 0, 0, 0), PCAN_ERROR_OK);
    EXPECT_EQ(CAN_FilterMessages(kChannel, 10, 5, PCAN_MODE_STANDARD), PCAN_ERROR_ILLPARAMVAL);
    std::uint32_t value = 0;
    EXPECT_EQ(CAN_SetValue(kChannel, PCAN_RECEIVE_EVENT, &value, sizeof value), PCAN_ERROR_ILLPARAMTYPE)
        << "the receive event is read, never set";
    // Two bytes are too few for the 32-bit value, and the length is checked before the parameter.
    EXPECT_EQ(CAN_GetValue(kChannel, PCAN_RECEIVE_EVENT, &value, 2), PCAN_ERROR_ILLPARAMVAL);
    // One byte more than DATA can hold.
    TPCANMsg tooLong{0x401, PCAN_MESSAGE_STANDARD, 9, {}};
    EXPECT_EQ(CAN_Write(kChannel, &tooLong), PCAN_ERROR_ILLPARAMVAL);
}

TEST_F(StandIn, CallLogNamesEveryCallWithItsArguments)
{
    // Logging is off after SetUp, so the log starts with the next call.
    control.logCalls(true);
    ASSERT_EQ(CAN_Initialize(kChannel, PCAN_BAUD_250K, 0, 0, 0), PCAN_ERROR_OK);
    std::uint32_t one = 1;
    CAN_SetValue(kChannel, PCAN_BUSOFF_AUTORESET, &one, sizeof one);
    CAN_FilterMessages(kChannel, 0, 255, PCAN_MODE_STANDARD);
    // The handle is in decimal and the bit rate in hexadecimal; 7 is PCAN_BUSOFF_AUTORESET,
    // followed by the value read from the buffer.
    EXPECT_EQ(control.takeCallLog(),
              "CAN_Initialize 82 0x11C 0 0 0\nCAN_SetValue 82 7 1\nCAN_FilterMessages 82 0 255 0\n");
    EXPECT_EQ(control.takeCallLog(), "") << "taking the log empties it";
}

} // namespace
