// Variant 1 on the virtual bus: block frames cut into sequence-numbered messages.
#include "sim/controller/can/CanSide.h"
#include "sim/controller/testing/CanClient.h"

#include <gtest/gtest.h>

namespace sim::controller {
namespace {

using testing::CanClient;

// Joins messages into one frame without their sequence bytes, which must count up from 0. A gap or
// a missing message returns what was collected so far, so callers check the size. 25 bytes take
// four messages: 7, 7, 7 and 4.
Bytes frameMessages(CanClient& client, std::size_t frameBytes)
{
    Bytes frame;
    for (std::uint8_t sequence = 0; frame.size() < frameBytes; ++sequence) {
        const auto message = client.receive();
        if (!message || message->empty() || (*message)[0] != sequence)
            return frame;
        frame.insert(frame.end(), message->begin() + 1, message->end());
    }
    return frame;
}

// Walks one whole exchange: request in two messages, its acknowledge, the client's go-ahead, the
// response frame, the client's acknowledge and the closing message.
TEST(CanBlockLinkTest, LoginInVariantOne)
{
    ControllerConfig config;
    config.variant = 1;
    config.nodeId = 5;
    ControllerModel model(config);
    const auto can = CanSide::start(model, testsupport::processBusName());
    ASSERT_TRUE(can);
    // The first number moves with nodeId across these tests: 5 goes with 227, 6 with 228 and 7
    // with 229, so change them together.
    CanClient client(227, 255);
    client.send({0x00, 0xAA, 0xAA, 0x01, 0x00, 0x01, 0x00, 0x58});
    client.send({0x01, 0x01, 0x01});
    EXPECT_EQ(client.receive(), (Bytes{0x00, 0x55, 0x55, 0x0A, 0x00, 0x01, 0x00}));
    client.send({0x00, 0x55, 0x55, 0x0A, 0x00, 0x00, 0x00});
    const Bytes frame = frameMessages(client, 25);
    ASSERT_EQ(frame.size(), 25u);
    // The length field leaves out 8 bytes of the frame: 17 + 8 = 25.
    EXPECT_EQ(le16At(frame, 2), 17u);
    client.send({0x00, 0x55, 0x55, 0x0A, 0x00, 0x01, 0x00});
    EXPECT_EQ(client.receive(), (Bytes{0x00, 0x55, 0x55, 0x0A, 0x00, 0x00, 0x00}));
    ASSERT_EQ(model.requests().size(), 1u);
    EXPECT_EQ(model.requests()[0].channel, Channel::CanBlock);
    // Only messages the controller receives are logged: two for the request and one for each of
    // the client's two acknowledges.
    EXPECT_EQ(model.canMessages().size(), 4u);
}

TEST(CanBlockLinkTest, MissingFinalAcknowledgeOnCan)
{
    ControllerConfig config;
    config.variant = 1;
    config.nodeId = 7;
    ControllerModel model(config);
    Faults faults;
    faults.dropFinalAcks = 1;
    // Armed before the node starts serving, so the first exchange already meets the fault.
    model.setFaults(faults);
    const auto can = CanSide::start(model, testsupport::processBusName());
    ASSERT_TRUE(can);
    CanClient client(229, 255);
    // The fault is set for one acknowledge: the first round must miss the closing message, and the
    // second, otherwise identical, must get it.
    for (const bool dropped : {true, false}) {
        client.send({0x00, 0xAA, 0xAA, 0x01, 0x00, 0x01, 0x00, 0x67});
        client.send({0x01, 0x01, 0x10}); // Read PLC Status
        ASSERT_EQ(client.receive(), (Bytes{0x00, 0x55, 0x55, 0x0A, 0x00, 0x01, 0x00}));
        client.send({0x00, 0x55, 0x55, 0x0A, 0x00, 0x00, 0x00});
        const Bytes frame = frameMessages(client, 11);
        ASSERT_EQ(frame.size(), 11u);
        EXPECT_EQ(frame[10], 3); // no application: 3 in variant 1
        client.send({0x00, 0x55, 0x55, 0x0A, 0x00, 0x01, 0x00});
        const auto closing = client.receive(500);
        EXPECT_EQ(closing.has_value(), !dropped);
    }
}

// The first message leaves an unfinished frame in the parser. The next one has sequence 0 and must
// clear it, or its bytes would be read as the rest of the cut frame; the acknowledge shows that
// the second frame was taken whole.
TEST(CanBlockLinkTest, AFrameStartDropsTheRestOfACutFrame)
{
    ControllerConfig config;
    config.variant = 1;
    config.nodeId = 6;
    ControllerModel model(config);
    const auto can = CanSide::start(model, testsupport::processBusName());
    ASSERT_TRUE(can);
    CanClient client(228, 255);
    client.send({0x00, 0xAA, 0xAA, 0x09, 0x00, 0x01, 0x00, 0x00}); // cut off after its first message
    client.send({0x00, 0xAA, 0xAA, 0x01, 0x00, 0x01, 0x00, 0x58});
    client.send({0x01, 0x01, 0x01});
    EXPECT_EQ(client.receive(), (Bytes{0x00, 0x55, 0x55, 0x0A, 0x00, 0x01, 0x00}));
}

} // namespace
} // namespace sim::controller
