// The serial side of the CODESYS driver (variants 2 and 3), against a scripted controller on the
// driven clock: its waits, the long operations and their keep-alive.
#include "DrivenSerialFixture.h"

#include "plclink/link/base/LinkState.h"
#include "plclink/link/protocol/CodesysDriver.h"
#include "plclink/link/protocol/Requests.h"
#include "plclink/testing/TestLink.h"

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
    peer.play({{10, pcAck(1)}, {6, {}}});
    EXPECT_TRUE(Drv2SendRequest(TestLink(), request));
    EXPECT_EQ(peer.received(16), joined({pcFrame(1, true, request), pcAck(0)}));
}

// The acknowledge is the link's: the first block of a transfer has it in the ordinary time whatever
// the service; only a block after one the controller took may wait a long operation's minute.
TEST_F(CodesysSerialTest, AcknowledgeWaitIsLongOnlyAfterTheControllerTookABlock)
{
    struct Case {
        const char* name;
        std::uint16_t block;
        ReplyWait wait;
        std::uint32_t waitMs;
    };
    const Case cases[] = {
        {"ordinary request", 1, ReplyWait::Short, 1500},
        {"first block of a long operation", 1, ReplyWait::Long, 1500},
        {"later block of an ordinary transfer", 2, ReplyWait::Short, 1500},
        {"later block of a long operation", 2, ReplyWait::Long, 60000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        peer.play({{9, {}}});
        const std::uint32_t start = now();
        EXPECT_FALSE(Drv2SerialSendBlock(TestLink(), c.block, Bytes{0x10}, 1, {.wait = c.wait}));
        const std::uint32_t waited = now() - start;
        EXPECT_GE(waited, c.waitMs);
        EXPECT_LT(waited, c.waitMs + 100);
        peer.drain();
    }
}

// A request of a long operation (the hard reset, 19 2): unacknowledged it fails at the acknowledge's
// time, nothing more sent; acknowledged, the controller still has its minute for the answer.
TEST_F(CodesysSerialTest, ALongOperationsAnswerIsAwaitedOnlyOnceTheRequestWasAcknowledged)
{
    gInterface = ifRs232;
    const Bytes request{19, 2};
    peer.play({{10, {}}});
    std::uint32_t start = now();
    EXPECT_FALSE(SendServiceRequest(TestLink(), request, {.wait = ReplyWait::Long}));
    EXPECT_GE(now() - start, 1500u);
    EXPECT_LT(now() - start, 1600u);
    EXPECT_EQ(peer.received(10), pcFrame(1, true, request)) << "no final acknowledge after an unanswered block";
    peer.drain();

    // The answer comes 55 s after the request's final acknowledge.
    peer.play({{10, pcAck(1)}, {6, pcFrame(1, true, {0x00, 0x00}), 55000}, {6, pcAck(0)}});
    start = now();
    ASSERT_TRUE(SendServiceRequest(TestLink(), request, {.wait = ReplyWait::Long}));
    ByteArray response;
    ASSERT_TRUE(ReceiveServiceResponse(TestLink(), response, {.wait = ReplyWait::Long}));
    EXPECT_EQ(response, (Bytes{0x00, 0x00}));
    EXPECT_GE(now() - start, 55000u);
}

TEST_F(CodesysSerialTest, ResponseBlocksAreJoinedAndAcknowledged)
{
    peer.play({{0, pcFrame(1, false, {1, 2})}, {6, pcFrame(2, true, {3})}, {6, pcAck(0)}});
    ByteArray response;
    EXPECT_TRUE(Drv2ReceiveResponse(TestLink(), response));
    EXPECT_EQ(response, (Bytes{1, 2, 3}));
    EXPECT_EQ(peer.received(12), joined({pcAck(1), pcAck(2)}));
}

TEST_F(CodesysSerialTest, WaitForAReplyFollowsTheOperation)
{
    struct Case {
        const char* name;
        SendOptions options;
        std::uint32_t waitMs;
    };
    const Case cases[] = {
        {"ordinary request", {.wait = ReplyWait::Short}, 3000},
        {"long operation, answered by the bootloader", {.wait = ReplyWait::Long, .fromBootloader = true}, 30000},
        {"long operation", {.wait = ReplyWait::Long}, 60000},
        {"a scan's request on a serial line", {.scan = true}, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint16_t block = 7;
        std::uint8_t last = 0;
        ByteArray data;
        const std::uint32_t start = now();
        EXPECT_FALSE(Drv2SerialReceiveBlock(TestLink(), block, data, last, c.options));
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
        bool fromBootloader;
        int keepAlives;
    };
    const Case cases[] = {
        {"variant 3", 3, false, 3},
        {"variant 2", 2, false, 0},
        {"variant 3, answered by the bootloader", 3, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gProtocolVariant = static_cast<ProtocolVariant>(c.variant);
        LinkContext& link = TestLink();
        // The controller answers after three and a half seconds of work.
        peer.play({{0, pcFrame(1, true, {0x00, 0x00}), 3500}});
        std::uint16_t block = 0;
        std::uint8_t last = 0;
        ByteArray data;
        EXPECT_TRUE(Drv2SerialReceiveBlock(link, block, data, last,
                                           {.wait = ReplyWait::Long, .fromBootloader = c.fromBootloader}));
        EXPECT_EQ(block, 1);
        EXPECT_EQ(last, 1);
        Bytes expected;
        for (int i = 0; i < c.keepAlives; ++i)
            expected = joined({expected, pcAck(0)});
        expected = joined({expected, pcAck(1)});
        EXPECT_EQ(peer.received(expected.size(), 100), expected);
        peer.drain();
    }
}

TEST_F(CodesysSerialTest, ResponseCutAtAnyByteFails)
{
    expectCutResponsesFail(pcFrame(1, false, {0x00, 0x00, 0x41, 0x42}), pcFrame(2, true, {0x43}),
                           [](ByteArray& response) { return Drv2ReceiveResponse(TestLink(), response); });
}

} // namespace
} // namespace plclink
