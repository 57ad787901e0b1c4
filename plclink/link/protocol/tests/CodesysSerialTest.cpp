// The serial side of the CODESYS driver (variants 2 and 3), against a scripted controller on the
// driven clock: its waits, the long operations and their keep-alive.
#include "DrivenSerialFixture.h"

#include "plclink/link/base/LinkState.h"
#include "plclink/link/protocol/CodesysDriver.h"
#include "plclink/link/protocol/ProtocolState.h"

namespace plclink {
namespace {

using namespace test;

class CodesysSerialTest : public test::DrivenSerialTest {
protected:
    void SetUp() override
    {
        DrivenSerialTest::SetUp();
        gProtocolVariant = pvC167;
    }
};

TEST_F(CodesysSerialTest, RequestIsOneFrameClosedByTheFinalAcknowledge)
{
    const Bytes request{0xF1, 0x00};
    peer.play({{10, ackOf(1)}, {6, {}}});
    EXPECT_TRUE(Drv2SendRequest(request));
    EXPECT_EQ(peer.received(16), joined({frameOf(1, request, 1), ackOf(0)}));
}

TEST_F(CodesysSerialTest, AcknowledgeWaitIsShortUnlessTheOperationIsLong)
{
    for (const bool longOperation : {false, true}) {
        SCOPED_TRACE(longOperation ? "long operation" : "ordinary request");
        peer.play({{9, {}}});
        const std::uint32_t start = now();
        EXPECT_FALSE(Drv2SerialSendBlock(1, Bytes{0x10}, 1, longOperation ? ReplyWait::Long : ReplyWait::Short));
        const std::uint32_t waited = now() - start;
        const std::uint32_t expected = longOperation ? 60000 : 1500;
        EXPECT_GE(waited, expected);
        EXPECT_LT(waited, expected + 100);
        peer.drain();
    }
}

TEST_F(CodesysSerialTest, ResponseBlocksAreJoinedAndAcknowledged)
{
    peer.play({{0, frameOf(1, {1, 2}, 0)}, {6, frameOf(2, {3}, 1)}, {6, ackOf(0)}});
    ByteArray response;
    EXPECT_TRUE(Drv2ReceiveResponse(response));
    EXPECT_EQ(response, (Bytes{1, 2, 3}));
    EXPECT_EQ(peer.received(12), joined({ackOf(1), ackOf(2)}));
}

TEST_F(CodesysSerialTest, WaitForAReplyFollowsTheOperation)
{
    struct Case {
        const char* name;
        bool longOperation;
        bool runtimeInFile;
        std::uint32_t waitMs;
    };
    const Case cases[] = {
        {"ordinary request", false, false, 3000},
        {"long operation, run-time system in the file", true, true, 30000},
        {"long operation", true, false, 60000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gFileHasRuntimeSystem = c.runtimeInFile;
        std::uint16_t block = 7;
        std::uint8_t last = 0;
        ByteArray data;
        const std::uint32_t start = now();
        EXPECT_FALSE(Drv2SerialReceiveBlock(block, data, last, c.longOperation ? ReplyWait::Long : ReplyWait::Short));
        EXPECT_GE(now() - start, c.waitMs);
        EXPECT_LT(now() - start, c.waitMs + 100);
        peer.drain();
    }
}

TEST_F(CodesysSerialTest, Variant3KeepsTheLinkAliveEverySecondOfALongOperation)
{
    struct Case {
        const char* name;
        int variant;
        bool runtimeInFile;
        int keepAlives;
    };
    const Case cases[] = {
        {"variant 3", 3, false, 3},
        {"variant 2", 2, false, 0},
        {"variant 3, run-time system in the file", 3, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gProtocolVariant = static_cast<ProtocolVariant>(c.variant);
        gFileHasRuntimeSystem = c.runtimeInFile;
        // The controller answers after three and a half seconds of work.
        peer.play({{0, frameOf(1, {0x00, 0x00}, 1), 3500}});
        std::uint16_t block = 0;
        std::uint8_t last = 0;
        ByteArray data;
        EXPECT_TRUE(Drv2SerialReceiveBlock(block, data, last, ReplyWait::Long));
        EXPECT_EQ(block, 1);
        EXPECT_EQ(last, 1);
        Bytes expected;
        for (int i = 0; i < c.keepAlives; ++i)
            expected = joined({expected, ackOf(0)});
        expected = joined({expected, ackOf(1)});
        EXPECT_EQ(peer.received(expected.size(), 100), expected);
        peer.drain();
    }
}

TEST_F(CodesysSerialTest, ResponseCutAtAnyByteFails)
{
    expectCutResponsesFail(frameOf(1, {0x00, 0x00, 0x41, 0x42}, 0), frameOf(2, {0x43}, 1),
                           [](ByteArray& response) { return Drv2ReceiveResponse(response); });
}

} // namespace
} // namespace plclink
