// The controller's CAN node on the virtual bus, without a server on it.
#include "sim/controller/can/CanPort.h"
#include "sim/controller/testing/CanClient.h"

#include <gtest/gtest.h>

namespace sim::controller {
namespace {

using namespace std::chrono;

// A test's clock runs ahead while the controller has no input to deal with: a message it has taken
// off the bus counts as input until it asks for the next, or a request it is still dealing with
// would look like silence.
TEST(CanPortTest, AMessageTakenIsPendingUntilTheNextReceive)
{
    ControllerConfig config;
    config.nodeId = 5;
    ControllerModel model(config);
    platform::can::CanBus bus;
    ASSERT_TRUE(bus.open(testsupport::processBusName(), {}));
    const std::atomic<bool> stop{false};
    CanPort port(bus, model, stop);
    testing::CanClient client(model.canIdToController(), model.canIdFromController());
    EXPECT_FALSE(port.inputPending());
    client.send(Bytes{0x40, 1, 2, 3, 0, 0, 0, 0});
    EXPECT_EQ(port.receive(steady_clock::now() + seconds(2)), (Bytes{0x40, 1, 2, 3, 0, 0, 0, 0}));
    EXPECT_TRUE(port.inputPending()) << "taken, not yet dealt with";
    EXPECT_FALSE(port.receive(steady_clock::now() + milliseconds(20)));
    EXPECT_FALSE(port.inputPending());
}

} // namespace
} // namespace sim::controller
