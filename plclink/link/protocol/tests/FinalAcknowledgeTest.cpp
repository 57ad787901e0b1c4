// The final acknowledge that closes a variant-1 response, with one table on both transports: the
// serial line on the driven clock and CAN on the test's bus.
#include "DrivenSerialFixture.h"

#include "plclink/testing/CanInterface.h"
#include "plclink/testing/CanTestBus.h"
#include "plclink/testing/RealTimeWindow.h"

#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/can/CanLink.h"
#include "plclink/link/protocol/BlockResponse.h"
#include "plclink/link/protocol/Interface.h"
#include "plclink/testing/TestLink.h"

namespace plclink {
namespace {

using test::Bytes;

struct FinalAckCase {
    const char* name;
    std::vector<Bytes> pieces; // written one after another; on CAN a message each, behind its sequence byte
    bool succeeds;
};

// Bytes 4 and 5 of an acknowledge name its block, low byte first, and only block 0 closes a
// response. Silence succeeds because the controller may leave the acknowledge out, but once a byte
// has arrived, anything other than the six exact bytes fails.
const FinalAckCase kFinalAckCases[] = {
    {"the final acknowledge", {{0x55, 0x55, 0x0A, 0x00, 0x00, 0x00}}, true},
    {"the final acknowledge in two pieces", {{0x55, 0x55, 0x0A}, {0x00, 0x00, 0x00}}, true},
    {"silence", {}, true},
    {"another block's acknowledge", {{0x55, 0x55, 0x0A, 0x00, 0x01, 0x00}}, false},
    {"a frame", {{0xAA, 0xAA, 0x01, 0x00, 0x01, 0x00, 0x57}, {0x01, 0x00}}, false},
    {"a bad start", {{0x12, 0x34}}, false},
    {"one byte", {{0x55}}, false},
    {"the acknowledge cut", {{0x55, 0x55, 0x0A}}, false},
    {"the acknowledge and a byte more", {{0x55, 0x55, 0x0A, 0x00, 0x00, 0x00, 0x11}}, false},
};

class FinalAcknowledgeSerialTest : public test::DrivenSerialTest {
protected:
    void SetUp() override
    {
        DrivenSerialTest::SetUp();
        gProtocolVariant = pvVorplex;
    }
};

TEST_F(FinalAcknowledgeSerialTest, OnlyTheExactAcknowledgeOrSilenceCloses)
{
    for (const FinalAckCase& c : kFinalAckCases) {
        SCOPED_TRACE(c.name);
        std::vector<test::ScriptedLine::Step> steps;
        // The peer has no bytes to await before it writes, as this wait follows no request.
        for (const Bytes& piece : c.pieces)
            steps.push_back({0, piece});
        peer.play(steps);
        EXPECT_EQ(AwaitFinalAcknowledge(TestLink(), 4000), c.succeeds);
        EXPECT_TRUE(peer.finished());
    }
}

class FinalAcknowledgeCanTest : public test::FreshStateTest, public testing::WithParamInterface<int> {
protected:
    // Long enough for what the peer sent to have arrived; a wait that ends early does not take it.
    static constexpr std::uint32_t kWaitMs = 400;

    void SetUp() override
    {
        test::selectCanBoard(GetParam(), 1);
        OpenInterface(TestLink());
        // Without an open board the silent case would say nothing about the wait.
        ASSERT_TRUE(gCanOpen);
    }
    void TearDown() override { CloseAllInterfaces(TestLink()); }

    void sendMessages(const std::vector<Bytes>& pieces)
    {
        // The count restarts for each response: the acknowledge in two pieces goes out as 00 55 55
        // 0A and 01 00 00 00. The sequence byte leaves seven bytes of a CAN message, which is why
        // the frame case is split after its seventh.
        std::uint8_t sequence = 0;
        for (const Bytes& piece : pieces) {
            Bytes message{sequence++};
            message.insert(message.end(), piece.begin(), piece.end());
            // A failed assertion leaves only this helper, and the calling test goes on.
            ASSERT_TRUE(peer.send(static_cast<std::uint32_t>(CanIdsOf(TestLink()).fromPlc), message));
        }
    }

    test::CanPeer peer;
    test::RealTimeWindow window;
};

TEST_P(FinalAcknowledgeCanTest, OnlyTheExactAcknowledgeOrSilenceCloses)
{
    for (const FinalAckCase& c : kFinalAckCases) {
        SCOPED_TRACE(c.name);
        sendMessages(c.pieces);
        EXPECT_EQ(AwaitFinalAcknowledge(TestLink(), kWaitMs), c.succeeds);
        // A case that fails early may leave messages behind, which the next case would take for
        // its own.
        FlushCanReceive(TestLink());
    }
}

TEST_P(FinalAcknowledgeCanTest, AMessageOfItsSequenceByteAloneIsNoSilence)
{
    // One empty piece makes a message of the single byte 00, so something arrived although it
    // carries no data.
    sendMessages({{}});
    EXPECT_FALSE(AwaitFinalAcknowledge(TestLink(), kWaitMs));
}

TEST_P(FinalAcknowledgeCanTest, ACancelledWaitFails)
{
    // The bus stays quiet, which would otherwise count as success, so the failure can only come
    // from the cancel.
    ProgramCancelRequest().request();
    EXPECT_FALSE(AwaitFinalAcknowledge(TestLink(), kWaitMs));
}

// Each board needs a name of its own here, since the test framework refuses duplicates; a third
// board would also come out as Vci1.
INSTANTIATE_TEST_SUITE_P(Adapters, FinalAcknowledgeCanTest, testing::Values(test::kBoardIpci165, test::kBoardPcanUsb),
                         [](const auto& board) { return board.param == test::kBoardPcanUsb ? "PcanUsb" : "Vci1"; });

} // namespace
} // namespace plclink
