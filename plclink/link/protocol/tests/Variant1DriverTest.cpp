// The variant-1 block driver on RS232, against a scripted controller on the driven clock.
#include "DrivenSerialFixture.h"

#include "plclink/link/base/LinkState.h"
#include "plclink/link/protocol/Variant1Driver.h"
#include "plclink/testing/TestLink.h"

namespace plclink {
namespace {

using namespace test;
using Step = test::ScriptedLine::Step;

class Variant1SerialTest : public test::DrivenSerialTest {
protected:
    void SetUp() override
    {
        DrivenSerialTest::SetUp();
        // Set after the base set-up, so nothing done there can replace it.
        gProtocolVariant = pvVorplex;
    }
};

TEST_F(Variant1SerialTest, OneByteRequestIsClosedByTheFinalAcknowledge)
{
    // The script answers once the 9 bytes of the request are in, then waits for the 6 bytes of the
    // final acknowledge.
    peer.play({{9, {0x55, 0x55, 0x0A, 0x00, 0x01, 0x00}}, {6, {}}});
    EXPECT_TRUE(Drv1SendRequest(TestLink(), Bytes{0x10}));
    // Eight header bytes, then the data. Byte 7 is the last flag and byte 6 the low byte of the
    // sum of all the others: 0xAA + 0xAA + 1 + 1 + 1 + 0x10 = 0x167, so 0x67. The final
    // acknowledge names block 0.
    EXPECT_EQ(peer.received(15), (Bytes{0xAA, 0xAA, 0x01, 0x00, 0x01, 0x00, 0x67, 0x01, 0x10, //
                                        0x55, 0x55, 0x0A, 0x00, 0x00, 0x00}));
}

TEST_F(Variant1SerialTest, BlockWithoutLastFlagHasNoFinalAcknowledge)
{
    peer.play({{11, {0x55, 0x55, 0x0A, 0x00, 0x02, 0x00}}});
    EXPECT_TRUE(Drv1SendBlock(TestLink(), 2, Bytes{0x01, 0x02, 0x03}, 0));
    // Asks for 17 bytes, 11 of the block and 6 of a final acknowledge, so one sent by mistake
    // would show up in the comparison.
    EXPECT_EQ(peer.received(17, 100), (Bytes{0xAA, 0xAA, 0x03, 0x00, 0x02, 0x00, 0x5F, 0x00, 0x01, 0x02, 0x03}));
}

TEST_F(Variant1SerialTest, BlockFailsOnAnyReplyButItsOwnAcknowledge)
{
    struct Case {
        const char* name;
        Bytes reply;
    };
    const Case cases[] = {
        {"another block's acknowledge", pcAck(2)},
        {"the final acknowledge", pcAck(0)},
        {"an acknowledge cut short", {0x55, 0x55, 0x0A, 0x00, 0x01}},
        {"a frame", pcFrame(1, true, {0x00, 0x00})},
        {"silence", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        peer.play({{9, c.reply}});
        const std::uint32_t start = now();
        EXPECT_FALSE(Drv1SendRequest(TestLink(), Bytes{0x10}));
        // Leaves room for a single wait of about four seconds, not for a second one.
        EXPECT_LE(now() - start, 4100u) << "one try, no repeat";
        EXPECT_EQ(peer.received(15, 50).size(), 9u) << "neither sent again nor closed by a final acknowledge";
        // Clears what is left on the line, so that one case cannot disturb the next.
        peer.drain();
    }
}

TEST_F(Variant1SerialTest, ResponseInThreeBlocksIsJoinedInArrivalOrder)
{
    // The controller speaks first, hence the 0; each later step waits for the PC's 6-byte
    // acknowledge of the block before.
    peer.play(
        {{0, pcFrame(1, false, {1, 2, 3})}, {6, pcFrame(2, false, {4, 5})}, {6, pcFrame(3, true, {6})}, {6, pcAck(0)}});
    ByteArray response;
    EXPECT_TRUE(Drv1ReceiveResponse(TestLink(), response));
    EXPECT_EQ(response, (Bytes{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(peer.received(18), joined({pcAck(1), pcAck(2), pcAck(3)}));
}

// The data is complete once the last block is in, so silence in place of the final acknowledge
// costs only the wait.
TEST_F(Variant1SerialTest, MissingFinalAcknowledgeSucceedsAfterFourSeconds)
{
    peer.play({{0, pcFrame(1, true, {0x00, 0x00})}});
    const std::uint32_t start = now();
    ByteArray response;
    EXPECT_TRUE(Drv1ReceiveResponse(TestLink(), response));
    EXPECT_GE(now() - start, 4000u);
    EXPECT_EQ(response, (Bytes{0x00, 0x00}));
}

// Unlike silence, a wrong acknowledge in that place (block 1 instead of 0) fails the response.
TEST_F(Variant1SerialTest, FinalAcknowledgeMustBeExact)
{
    peer.play({{0, pcFrame(1, true, {0x00, 0x00})}, {6, pcAck(1)}});
    ByteArray response;
    EXPECT_FALSE(Drv1ReceiveResponse(TestLink(), response));
}

TEST_F(Variant1SerialTest, ResponseCutAtAnyByteFails)
{
    // Two blocks, the second flagged as last, so that both kinds of block are covered.
    expectCutResponsesFail(pcFrame(1, false, {1, 2, 3, 4, 5}), pcFrame(2, true, {6, 7, 8}),
                           [](ByteArray& response) { return Drv1ReceiveResponse(TestLink(), response); });
}

} // namespace
} // namespace plclink
