/*
 * Takes card 0 through set-up, start and reset on a bus of this process, then through the
 * refusals. The card's state is static and outlives a single test, so the fixture resets it after
 * each one.
 */
#include "platform/bcan/bcan.h"
#include "platform/can/testing/CanTestSupport.h"
#include "platform/canadapter/AdapterBus.h"

#include <gtest/gtest.h>

namespace {

class BCanTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // This closes the bus but leaves the set-up flags, so a later test in the same process
        // cannot count on a card that was never set up.
        bcan::ResetBCan(0);
        platform::can::clearAdapterInterface();
    }
    void setUpCard()
    {
        EXPECT_EQ(bcan::SetBCSegm(0, 0xD000), bcan::BCAN_OK);
        EXPECT_EQ(bcan::SetIRQNr(0, 5), bcan::BCAN_OK);
        EXPECT_EQ(bcan::CreateQueue(0, 20), bcan::BCAN_OK);
        EXPECT_EQ(bcan::ConfigQueue(0, 0x5A0), bcan::BCAN_OK);
        EXPECT_EQ(bcan::InitBCan(0, 1, 0, 0, 0, 1, 0, 255, 0x03, 0x1C, 0x5E, 0), bcan::BCAN_OK);
    }
};

TEST_F(BCanTest, StartsOnTheBusAndResets)
{
    platform::can::CanBus hub;
    ASSERT_TRUE(hub.open(cantest::busName(cantest::processHubPort()), cantest::virtualBus(true)));
    platform::can::setAdapterInterface(cantest::busName(cantest::processHubPort()));
    setUpCard();
    EXPECT_EQ(bcan::StartBCan(0), bcan::BCAN_OK);
    EXPECT_TRUE(bcan::cardRunning(0));
    EXPECT_EQ(bcan::ResetBCan(0), bcan::BCAN_OK);
    EXPECT_FALSE(bcan::cardRunning(0));
    // There is no second setUpCard here, as a reset keeps the set-up.
    EXPECT_EQ(bcan::StartBCan(0), bcan::BCAN_OK);
    EXPECT_TRUE(bcan::cardRunning(0));
}

TEST_F(BCanTest, RefusesOtherCardsBadValuesAndAMissingBus)
{
    EXPECT_GT(bcan::SetBCSegm(1, 0xD000), 0);
    // 16 is the first number above the accepted range.
    EXPECT_GT(bcan::SetIRQNr(0, 16), 0);
    EXPECT_GT(bcan::CreateQueue(0, 0), 0);
    platform::can::setAdapterInterface(cantest::busName(cantest::freePort()));
    // The set-up succeeds even without a bus, as StartBCan is the first call to open one.
    setUpCard();
    EXPECT_EQ(bcan::StartBCan(0), bcan::BCAN_ERR_BUS);
    EXPECT_FALSE(bcan::cardRunning(0));
}

} // namespace
