/*
 * Checks the CAN side of the link: what a change of driver kind closes and announces, how frames
 * pass through the VCI wrapper, and which nodes the module scan finds. The wrapper tests share a
 * fixture that sets the link's shared variables and holds a peer on the test bus. Each of them
 * opens the interface itself, because board, version, interrupt and receive mask have to be set
 * before OpenInterface. Frames come from the peer or, for the scan, from a responder running on
 * its own thread.
 */
#include "plclink/testing/CanTestBus.h"
#include "plclink/testing/FakeMainWindow.h"
#include "plclink/testing/FreshStateTest.h"
#include "plclink/testing/RealTimeWindow.h"

#include "plclink/dialogs/frmCan.h"
#include "plclink/lifecycle/GlobalState.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/can/CanLink.h"
#include "plclink/link/can/VciRxRing.h"
#include "plclink/link/protocol/Interface.h"
#include "plclink/link/protocol/ProtocolSwitch.h"
#include "plclink/testing/TestLink.h"
#include "testsupport/PseudoTerminal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

namespace plclink {
namespace {

constexpr int kBoardVci = 0;
constexpr int kBoardBCan = 16;
constexpr int kBoardNoDriver = 12;
constexpr int kBoardPcan = 9;

using CanSettingsConfirmation = test::FreshStateTest;

TEST_F(CanSettingsConfirmation, DriverKindDecidesCloseAndRestart)
{
    // stored kind, new board, closes, "Restart required"
    struct Case {
        std::int16_t stored;
        int board;
        bool closes, restart;
    };
    // All sixteen pairs of kind and board. The link stays open only where the two agree, except
    // that VCI closes even for its own board. The restart message comes for the no-driver board
    // whatever was stored, and for the VCI board unless VCI was stored; the other two boards never
    // bring it.
    const Case cases[] = {
        {cdkVci, kBoardVci, true, false},           {cdkVci, kBoardBCan, true, false},
        {cdkVci, kBoardNoDriver, true, true},       {cdkVci, kBoardPcan, true, false},
        {cdkBCan, kBoardVci, true, true},           {cdkBCan, kBoardBCan, false, false},
        {cdkBCan, kBoardNoDriver, true, true},      {cdkBCan, kBoardPcan, true, false},
        {cdkNoDriver, kBoardVci, true, true},       {cdkNoDriver, kBoardBCan, true, false},
        {cdkNoDriver, kBoardNoDriver, false, true}, {cdkNoDriver, kBoardPcan, true, false},
        {cdkPcanUsb, kBoardVci, true, true},        {cdkPcanUsb, kBoardBCan, true, false},
        {cdkPcanUsb, kBoardNoDriver, true, true},   {cdkPcanUsb, kBoardPcan, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stored " << c.stored << " board " << c.board);
        ResetGlobalState();
        test::FakeMainWindow window;
        gCanBoard = static_cast<std::int16_t>(c.board);
        // Both flags start opposite to what the call may set, so a close shows as false here and
        // the ready flag must turn true.
        gCanOpen = true;
        gInterfaceReady = false;
        app::ApplyCanDriverKind(c.stored);
        EXPECT_EQ(!gCanOpen, c.closes);
        EXPECT_EQ(window.boxes.size(), c.restart ? 1u : 0u);
        if (c.restart) {
            EXPECT_EQ(window.boxes[0].text, "Restart required");
        }
        EXPECT_TRUE(gInterfaceReady);
    }
}

class VciWrapperTest : public test::FreshStateTest {
protected:
    void SetUp() override
    {
        app::CanSettingsWindow();
        gInterface = ifCan;
        gProtocolVariant = pvC167;
        gCanBoard = kBoardVci;
        gVciVersion = 2;
        // Node 5 gives the identifiers used below: 0x585 for frames from the controller and 0x605
        // for frames to it.
        gDownloadId = 5;
        FitCanSettingsToVariant(gProtocolVariant);
    }
    // Runs before peer and window are destroyed, and also after a failed assertion has left a test
    // early.
    void TearDown() override { CloseAllInterfaces(TestLink()); }

    test::CanPeer peer;
    test::RealTimeWindow window;
};

TEST_F(VciWrapperTest, ReceiveEventsFillTheRingWhichKeepsTheNewest200)
{
    OpenInterface(TestLink());
    ASSERT_TRUE(gCanOpen);
    ASSERT_NE(app::CanSettingsWindow().objVCI(), nullptr);
    // The frame number travels in the first two bytes, low byte first, so the reads below can tell
    // which frames survived.
    for (int n = 1; n <= 250; ++n)
        ASSERT_TRUE(
            peer.send(0x585, {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8), 0, 0, 0, 0, 0, 0}));
    // The events run while the window processes events; the ring is only read by the receive.
    std::int32_t waiting = 1;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
        window.processEvents();
        app::CanSettingsWindow().objVCI()->ReadQueStatus(gVciBoardHandle, gVciRxQueue, waiting);
        // A full ring alone proves little, since it already holds 200 after frame 200 while 50
        // more are due. The driver's queue must be empty too.
        if (VciRxCount() == 200 && waiting == 0 && peer.receive(0, 0).empty()) {
            // Settled once nothing more arrives for a moment.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            window.processEvents();
            app::CanSettingsWindow().objVCI()->ReadQueStatus(gVciBoardHandle, gVciRxQueue, waiting);
            if (waiting == 0)
                break;
        }
    }
    ASSERT_EQ(VciRxCount(), 200);
    ByteArray reply;
    // 250 frames into 200 places push out numbers 1 to 50, so the first one read is 51.
    ASSERT_TRUE(ReceiveCanMessage(TestLink(), CanIdsOf(TestLink()).fromPlc, reply, 1000));
    EXPECT_EQ(reply[0] | (reply[1] << 8), 51) << "the oldest 50 were dropped";
    for (int n = 52; n <= 250; ++n) {
        ASSERT_TRUE(ReceiveCanMessage(TestLink(), CanIdsOf(TestLink()).fromPlc, reply, 1000));
        ASSERT_EQ(reply[0] | (reply[1] << 8), n);
    }
    EXPECT_EQ(VciRxCount(), 0);
}

TEST_F(VciWrapperTest, SendsThroughTheWrapperAndClosesItsBoard)
{
    OpenInterface(TestLink());
    ASSERT_TRUE(gCanOpen);
    ASSERT_TRUE(SendCanMessage(TestLink(), CanIdsOf(TestLink()).toPlc, ByteArray{0x40, 0x25, 0x10, 0x03, 0, 0, 0, 0}));
    const auto got = peer.receive(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].id, 0x605u);
    CloseInterface(TestLink());
    EXPECT_FALSE(gCanDriverReady);
    EXPECT_NE(app::CanSettingsWindow().objVCI(), nullptr) << "the object stays after close";
    EXPECT_FALSE(SendCanMessage(TestLink(), CanIdsOf(TestLink()).toPlc, ByteArray{1}));
}

// CANblue runs as VCI's second generation and tinCAN 161 as its first whatever the user chose; the
// choice stays the user's, as DOWNLOAD.CFG keeps it and the CAN settings show it.
TEST_F(VciWrapperTest, ABoardOfOneGenerationLeavesTheUsersVciVersion)
{
    // Each board is paired with the version it does not run as, so an open that overwrote the
    // user's choice would show.
    const std::pair<int, std::int16_t> cases[] = {{kBoardCanBlue, 1}, {kBoardTinCan161, 2}};
    for (const auto& [board, version] : cases) {
        SCOPED_TRACE(CanBoardName(board));
        gCanBoard = static_cast<std::int16_t>(board);
        gVciVersion = version;
        OpenInterface(TestLink());
        ASSERT_TRUE(gCanOpen);
        ASSERT_TRUE(peer.send(0x585, {1, 2, 3, 4, 5, 6, 7, 8}));
        ByteArray reply;
        EXPECT_TRUE(ReceiveCanMessage(TestLink(), CanIdsOf(TestLink()).fromPlc, reply, 3000));
        EXPECT_EQ(gVciVersion, version);
        app::FoundModules modules;
        // The entry counts from zero: version 1 is entry 0.
        EXPECT_EQ(app::OpenCanSettings(modules).vciEntry, version - 1);
        CloseInterface(TestLink());
    }
}

TEST_F(VciWrapperTest, InterruptZeroBecomesOne)
{
    gCanIsaInterrupt = 0;
    OpenInterface(TestLink());
    EXPECT_EQ(gCanIsaInterrupt, 1);
}

// A bus node that answers the module scan's CANopen probe for some node ids, from its own thread.
class ProbeResponder {
public:
    explicit ProbeResponder(std::set<int> nodes) : m_nodes(std::move(nodes))
    {
        m_thread = std::thread([this] {
            platform::can::CanBus bus;
            // If the bus does not open, the thread ends with m_ready still false, and the test's
            // wait for ready() runs out.
            if (!bus.open(test::testBusName(), testsupport::virtualBus()))
                return;
            m_ready = true;
            while (!m_stop) {
                platform::can::CanFrame frame;
                // The short timeout lets the loop look at m_stop again even on a silent bus.
                if (bus.receive(frame, std::chrono::milliseconds(5)) != platform::can::CanBus::Receive::Frame)
                    continue;
                // A request to 0x603 is for node 3 and is answered from 0x583; nodes outside the
                // set stay silent, as an absent module would.
                const int node = static_cast<int>(frame.id) - 0x600;
                if (frame.len == 8 && frame.data[0] == 0x2F && m_nodes.contains(node))
                    bus.send({static_cast<std::uint32_t>(0x580 + node), false, false, 8, {0x60, 0x25, 0x10, 0x01}});
            }
        });
    }
    ~ProbeResponder()
    {
        // Must come before join(), which otherwise waits for a loop that does not end.
        m_stop = true;
        m_thread.join();
    }
    bool ready() const { return m_ready; }

private:
    std::set<int> m_nodes;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_ready{false};
    std::thread m_thread;
};

std::set<int> scanNodes(int from, int to)
{
    std::set<int> found;
    for (int id = from; id <= to; ++id)
        if (app::ProbeCanopenNode(TestLink(), id))
            found.insert(id);
    return found;
}

TEST_F(VciWrapperTest, ModuleScanFindsNodesThroughItsReceiveMask)
{
    ProbeResponder responder({3, 7});
    // A probe sent before the responder listens would go unanswered, and its node would count as
    // missing.
    ASSERT_TRUE(testsupport::waitUntil([&] { return responder.ready(); }, 5000));
    EXPECT_EQ(app::ModuleScanRxMask(gProtocolVariant), 0xF580);
    // The low seven bits of 0xF580 are clear, so the node part of an identifier is not compared:
    // 0x583 and 0x587 pass although the link's own node is 5. With 0xFFFF further down every bit
    // counts and both are kept out. The mask takes effect on opening, hence the close and second
    // open.
    gVciRxMask = app::ModuleScanRxMask(gProtocolVariant);
    OpenInterface(TestLink());
    ASSERT_TRUE(gCanOpen);
    EXPECT_EQ(scanNodes(1, 8), (std::set<int>{3, 7}));
    CloseInterface(TestLink());

    gVciRxMask = 0xFFFF;
    OpenInterface(TestLink());
    EXPECT_TRUE(scanNodes(1, 8).empty()) << "the node's own filter lets no other node's answer in";
}

using ModuleScan = test::FreshStateTest;

TEST_F(ModuleScan, ReceiveMaskByVariant)
{
    gProtocolVariant = pvVorplex;
    EXPECT_EQ(app::ModuleScanRxMask(gProtocolVariant), 0xFF80);
    gProtocolVariant = pvTricore;
    EXPECT_EQ(app::ModuleScanRxMask(gProtocolVariant), 0xF580);
}

} // namespace
} // namespace plclink
