// The hub of this process with the controller's side on it; the adapter under test opens the same bus.
#pragma once

#include "platform/can/CanBus.h"
#include "platform/canadapter/AdapterBus.h"
#include "testsupport/TestPorts.h"

#include <gtest/gtest.h>

class AdapterPeerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(peer.open(testsupport::busName(testsupport::processHubPort()), testsupport::virtualBus(true)));
        platform::can::setAdapterInterface(testsupport::busName(testsupport::processHubPort()));
    }
    void TearDown() override { platform::can::clearAdapterInterface(); }

    platform::can::CanBus peer;
};
