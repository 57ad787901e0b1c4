/*
 * Drives the CAN link through its public calls, with CanPeer at the other end of a test bus in the
 * controller's place. CanLinkTest runs each case on both a VCI board and PCAN-USB, so its
 * expectations must hold for either. CanAdapterTest covers behaviour tied to one board,
 * CanAdapterMissingBus a bus that cannot be opened, and CanSplit the cutting into messages without
 * any board. The link's state is global, so the first two fixtures close all interfaces after each
 * case.
 */
#include "plclink/testing/CanInterface.h"
#include "plclink/testing/CanTestBus.h"
#include "plclink/testing/FakeMainWindow.h"
#include "plclink/testing/FreshStateTest.h"
#include "plclink/testing/RealTimeWindow.h"

#include "platform/bcan/bcan.h"
#include "platform/pcanusb/pcan_usb.h"
#include "platform/vci/VciLibrary.h"
#include "plclink/lifecycle/GlobalState.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/can/CanLink.h"
#include "plclink/link/feedback/Feedback.h"
#include "plclink/link/protocol/Interface.h"
#include "plclink/link/protocol/Requests.h"
#include "plclink/testing/TestLink.h"
#include "testsupport/PseudoTerminal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <vector>

namespace plclink {
namespace {

using Bytes = std::vector<std::uint8_t>;

using test::kBoardIpci165;
using test::kBoardPcanUsb;
constexpr int kBoardCpcPp = 12;
constexpr int kBoardBCan = 16;

// Cuts the data to the frame's own length, so that a comparison checks the length as well as the
// bytes.
Bytes frameBytes(const platform::can::CanFrame& frame)
{
    return Bytes(frame.data.begin(), frame.data.begin() + frame.len);
}

class CanLinkTest : public test::FreshStateTest, public testing::WithParamInterface<int> {
protected:
    void TearDown() override { CloseAllInterfaces(TestLink()); }

    // Opens the board of the test's parameter in the variant.
    void open(int variant)
    {
        // The selection has to come first, because OpenInterface opens whichever board is
        // selected.
        test::selectCanBoard(GetParam(), variant);
        OpenInterface(TestLink());
        // A failing ASSERT leaves only this helper; the body of the calling test still goes on.
        ASSERT_TRUE(gCanOpen);
        ASSERT_TRUE(gInterfaceReady);
    }

    test::CanPeer peer;
    test::RealTimeWindow window;
};

TEST_P(CanLinkTest, Variant1FrameGoesOutAsSequencedPiecesOf7)
{
    open(1);
    // 20 bytes are cut into 7 + 7 + 6, and the sequence byte in front makes messages of 8, 8 and 7
    // bytes.
    Bytes frame(20);
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<std::uint8_t>(0xA0 + i);
    ASSERT_TRUE(SendCanMessage(TestLink(), CanIdsOf(TestLink()).toPlc, frame));
    const auto got = peer.receive(3);
    ASSERT_EQ(got.size(), 3u);
    Bytes joined;
    for (std::size_t i = 0; i < got.size(); ++i) {
        // Variant 1 sends on 227 and is answered on 255; variant 2 uses 0x605 and 0x585.
        EXPECT_EQ(got[i].id, 227u);
        EXPECT_EQ(got[i].data[0], i) << "sequence byte";
        joined.insert(joined.end(), got[i].data.begin() + 1, got[i].data.begin() + got[i].len);
    }
    EXPECT_EQ(got[0].len, 8);
    EXPECT_EQ(got[1].len, 8);
    EXPECT_EQ(got[2].len, 7);
    EXPECT_EQ(joined, frame);
}

TEST_P(CanLinkTest, Variant1SendOverTheLimitIsRefusedWhole)
{
    open(1);
    // 262 bytes fill 37 messages of 7 and leave 3 for a 38th. 263 bytes would also fit into 38
    // messages, so the limit is on the bytes and not on the number of messages.
    EXPECT_TRUE(SendCanMessage(TestLink(), CanIdsOf(TestLink()).toPlc, Bytes(262, 0x11)));
    EXPECT_EQ(peer.receive(38).size(), 38u);
    EXPECT_FALSE(SendCanMessage(TestLink(), CanIdsOf(TestLink()).toPlc, Bytes(263, 0x22)));
    EXPECT_TRUE(peer.receive(1, 200).empty()) << "nothing of a refused send goes out";
}

TEST_P(CanLinkTest, Variant2SendsOnlyTheFirst8Bytes)
{
    open(2);
    const Bytes data{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    ASSERT_TRUE(SendCanMessage(TestLink(), CanIdsOf(TestLink()).toPlc, data));
    // Asks for two messages so that a second one would be noticed: bytes 9 and 10 are left out,
    // not sent later.
    const auto got = peer.receive(2, 300);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].id, 0x605u);
    EXPECT_EQ(frameBytes(got[0]), Bytes(data.begin(), data.begin() + 8));
}

TEST_P(CanLinkTest, Variant1ReplyIsReassembledFromItsPieces)
{
    open(1);
    struct Case {
        const char* name;
        std::vector<Bytes> messages;
        Bytes want;
    };
    // The acknowledge in two pieces is whole at 3 + 3 = 6 bytes. The frame has the length word 3,
    // so it is whole at 3 + 8 = 11 bytes, of which 7 come from the first message and 4 from the
    // second.
    const Case cases[] = {
        {"acknowledge", {{0x00, 0x55, 0x55, 0x0A, 0x00, 0x01, 0x00}}, {0x55, 0x55, 0x0A, 0x00, 0x01, 0x00}},
        {"acknowledge in two",
         {{0x00, 0x55, 0x55, 0x0A}, {0x01, 0x00, 0x01, 0x00}},
         {0x55, 0x55, 0x0A, 0x00, 0x01, 0x00}},
        {"frame",
         {{0x00, 0xAA, 0xAA, 0x03, 0x00, 0x01, 0x00, 0x00}, {0x01, 0x00, 0x10, 0x20, 0x30}},
         {0xAA, 0xAA, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x10, 0x20, 0x30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one open interface, so each receive must use up exactly its own messages
        // or the next case would begin with leftovers.
        for (const Bytes& message : c.messages)
            ASSERT_TRUE(peer.send(255, message));
        ByteArray reply;
        EXPECT_TRUE(ReceiveCanMessage(TestLink(), CanIdsOf(TestLink()).fromPlc, reply, 3000));
        EXPECT_EQ(reply, c.want);
    }
}

TEST_P(CanLinkTest, Variant1BadStartEndsAtOnce)
{
    open(1);
    // After the sequence byte the reply begins with 0x12 0x34, which starts neither an acknowledge
    // nor a frame.
    ASSERT_TRUE(peer.send(255, {0x00, 0x12, 0x34, 0x56}));
    ByteArray reply;
    EXPECT_FALSE(ReceiveCanMessage(TestLink(), CanIdsOf(TestLink()).fromPlc, reply, 10000));
    EXPECT_FALSE(gTimer1Elapsed) << "ended by the bad start, not by the time-out";
}

TEST_P(CanLinkTest, Variant2TakesOne8ByteMessageFromTheController)
{
    open(2);
    // PCAN-USB drops this one by identifier in take. The VCI adapter does not look at the
    // identifier there, so its receive assignment has to keep the message out.
    ASSERT_TRUE(peer.send(0x586, {9, 9, 9, 9, 9, 9, 9, 9})); // another node
    ASSERT_TRUE(peer.send(0x585, {0x60, 0x25, 0x10, 0x01, 0, 0, 0, 0}));
    ByteArray reply;
    EXPECT_TRUE(ReceiveCanMessage(TestLink(), CanIdsOf(TestLink()).fromPlc, reply, 3000));
    EXPECT_EQ(reply, (ByteArray{0x60, 0x25, 0x10, 0x01, 0, 0, 0, 0}));
    ASSERT_TRUE(peer.send(0x585, {1, 2, 3}));
    EXPECT_FALSE(ReceiveCanMessage(TestLink(), CanIdsOf(TestLink()).fromPlc, reply, 10000))
        << "a short message ends the wait";
    EXPECT_FALSE(gTimer1Elapsed);
}

TEST_P(CanLinkTest, NoReplyTimesOut)
{
    open(2);
    ByteArray reply;
    // Nothing was sent, so only the time-out can end this wait; gTimer1Elapsed is what tells it
    // from a reply that was refused.
    EXPECT_FALSE(ReceiveCanMessage(TestLink(), CanIdsOf(TestLink()).fromPlc, reply, 100));
    EXPECT_TRUE(gTimer1Elapsed);
}

TEST_P(CanLinkTest, OpeningTwiceInitialisesOnce)
{
    open(2);
    OpenInterface(TestLink());
    // The VCI adapter shows the text only when it really starts the board, so a count of 1 proves
    // that the second open returned early. PCAN-USB shows no such text.
    EXPECT_EQ(std::count(window.statusTexts.begin(), window.statusTexts.end(), "Initializing CAN"),
              GetParam() == kBoardPcanUsb ? 0 : 1);
    EXPECT_TRUE(window.boxes.empty());
    // One close undoes both opens, as opens are not counted.
    CloseInterface(TestLink());
    EXPECT_FALSE(gCanOpen);
    EXPECT_FALSE(gCanDriverReady);
}

// A window that watches the arrival descriptor must stop before the descriptor closes: a watch on
// a closed descriptor is refused by the event loop with a warning, or watches whatever reuses it.
TEST_P(CanLinkTest, ClosingStopsTheArrivalWatchWhileTheDescriptorIsOpen)
{
    struct Closing {
        const char* name;
        void (*close)();
    };
    // Both ways of closing must give the notice, including the reset of global state, which does
    // not call CloseInterface here.
    const Closing closings[] = {
        {"closing the interface", [] { CloseInterface(TestLink()); }},
        {"putting the state back", [] { ResetGlobalState(); }},
    };
    for (const Closing& c : closings) {
        SCOPED_TRACE(c.name);
        open(2);
        // Fetched before closing, because afterwards CanArrivalDescriptor answers -1 and there
        // would be nothing left to probe.
        const int descriptor = CanArrivalDescriptor();
        ASSERT_GE(descriptor, 0);
        int calls = 0;
        bool openWhenStopped = false;
        SetCanArrivalsClosing([&] {
            ++calls;
            // F_GETFD fails with -1 on a closed descriptor and changes nothing on an open one, so
            // it works as a plain probe.
            openWhenStopped = ::fcntl(descriptor, F_GETFD) != -1;
        });
        c.close();
        // The callback refers to locals of this loop pass and must be removed before they go out
        // of scope.
        SetCanArrivalsClosing({});
        // More than one call is accepted; openWhenStopped then holds what the last of them saw.
        EXPECT_GE(calls, 1);
        EXPECT_TRUE(openWhenStopped);
        EXPECT_EQ(CanArrivalDescriptor(), -1);
    }
}

INSTANTIATE_TEST_SUITE_P(Adapters, CanLinkTest, testing::Values(kBoardIpci165, kBoardPcanUsb),
                         [](const auto& board) { return board.param == kBoardPcanUsb ? "PcanUsb" : "Vci1"; });

class CanAdapterTest : public test::FreshStateTest {
protected:
    void TearDown() override { CloseAllInterfaces(TestLink()); }
    test::CanPeer peer;
};

TEST_F(CanAdapterTest, ZeroTimeOutLooksOnce)
{
    // This window counts its processCalls, which shows how many times the receive loop went round.
    test::FakeMainWindow window;
    test::selectCanBoard(kBoardIpci165, 2);
    OpenInterface(TestLink());
    ASSERT_TRUE(gCanOpen);
    ByteArray reply;
    const int before = window.processCalls;
    EXPECT_FALSE(ReceiveCanMessage(TestLink(), CanIdsOf(TestLink()).fromPlc, reply, 0));
    EXPECT_EQ(window.processCalls - before, 1);

    ASSERT_TRUE(peer.send(0x585, {1, 2, 3, 4, 5, 6, 7, 8}));
    // A receive with a zero time-out does not wait for the bus, so the message must be seen in the
    // driver's queue first; otherwise the outcome would depend on timing.
    ASSERT_TRUE(testsupport::waitUntil(
        [] { return vci::VCI_ReadQueStatus(gVciBoardHandle, static_cast<std::uint16_t>(gVciRxQueue)) > 0; }));
    EXPECT_TRUE(ReceiveCanMessage(TestLink(), CanIdsOf(TestLink()).fromPlc, reply, 0));
    EXPECT_EQ(reply, (ByteArray{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(CanAdapterTest, ScanMaskLetsTheWholeSdoRangeIn)
{
    test::RealTimeWindow window;
    test::selectCanBoard(kBoardIpci165, 2);
    // Must be set before the open, since the mask is handed to the board once, while it starts.
    // 0x5A7 and 0x585 both give 0x580 under it.
    gVciRxMask = 0xF580;
    OpenInterface(TestLink());
    ASSERT_TRUE(peer.send(0x5A7, {1, 1, 1, 1, 1, 1, 1, 1}));
    ByteArray reply;
    EXPECT_TRUE(ReceiveCanMessage(TestLink(), CanIdsOf(TestLink()).fromPlc, reply, 3000))
        << "0x5A7 passes 0x585 under 0xF580";
}

TEST_F(CanAdapterTest, PcanRunsAtTheTimingWordOfTheBitRate)
{
    test::RealTimeWindow window;
    test::selectCanBoard(kBoardPcanUsb, 2);
    // The code is turned into a timing word during the open, so a later change would not reach the
    // driver.
    gCanBaudCode = 8;
    OpenInterface(TestLink());
    ASSERT_TRUE(gCanOpen);
    EXPECT_EQ(pcanusb::lastTimingWord(), 0x0007);
}

TEST_F(CanAdapterTest, BoardWithoutDriverFailsToOpen)
{
    test::RealTimeWindow window;
    test::selectCanBoard(kBoardCpcPp, 2);
    // Set beforehand so that the check below proves that the failed open clears it, not merely
    // that it was never set.
    gInterfaceReady = true;
    OpenInterface(TestLink());
    EXPECT_EQ(window.boxes, (std::vector<std::string>{"CAN Initialisation failed"}));
    EXPECT_EQ(window.statusTexts.back(), "CAN Initialisation failed");
    EXPECT_FALSE(gCanOpen);
    EXPECT_FALSE(gInterfaceReady);
    EXPECT_FALSE(SendCanMessage(TestLink(), CanIdsOf(TestLink()).toPlc, Bytes{1}));
}

TEST_F(CanAdapterTest, BCanCardOpensButCarriesNothing)
{
    test::RealTimeWindow window;
    test::selectCanBoard(kBoardBCan, 2);
    OpenInterface(TestLink());
    EXPECT_TRUE(gCanOpen);
    EXPECT_TRUE(window.boxes.empty());
    EXPECT_FALSE(SendCanMessage(TestLink(), CanIdsOf(TestLink()).toPlc, Bytes{1}));
    ByteArray reply;
    EXPECT_FALSE(ReceiveCanMessage(TestLink(), CanIdsOf(TestLink()).fromPlc, reply, 1000));
    EXPECT_FALSE(gTimer1Elapsed) << "fails at once";
    // Messages are refused on this card, yet a reset still has to reach it.
    ResetCanInterface(TestLink());
    EXPECT_TRUE(bcan::cardRunning(0)) << "reset restarts the card";
}

using CanAdapterMissingBus = test::FreshStateTest;

// One failure to open shows one box, with the driver's reason where it has one, and the status bar
// tells what happened rather than what was being tried.
TEST_F(CanAdapterMissingBus, OneBoxAndTheStatusBarSaysTheOpenFailed)
{
    // The VCI adapter supplies its own reason through failVci. PCAN-USB does not override
    // failure(), so the general text appears in the box.
    const std::pair<int, const char*> cases[] = {
        {kBoardIpci165, "CAN board not found"},
        {kBoardPcanUsb, "CAN Initialisation failed"},
    };
    // Directs the adapters to a bus name that is not in use, so that both fail to open. The
    // setting outlives the loop and is taken back at the end.
    platform::can::setAdapterInterface(test::unusedBusName());
    for (const auto& [board, box] : cases) {
        SCOPED_TRACE(board);
        // A new window for each board, so that the boxes and status texts counted are those of one
        // failure.
        test::RealTimeWindow window;
        test::selectCanBoard(board, 2);
        ByteArray response;
        EXPECT_FALSE(LoginToController(TestLink(), response, false, false)) << "the login opens the interface";
        EXPECT_EQ(window.boxes, (std::vector<std::string>{box}));
        EXPECT_FALSE(gCanOpen);
        EXPECT_FALSE(gInterfaceReady);
        EXPECT_FALSE(window.busyPointer);
        ASSERT_FALSE(window.statusTexts.empty());
        EXPECT_EQ(window.statusTexts.back(), "CAN Initialisation failed") << "the login's end clears only its own";
        InstalledFeedback().showStatus("Login");
        EXPECT_EQ(window.statusTexts.back(), "Login") << "the next step's text replaces it";
        CloseInterface(TestLink());
    }
    platform::can::clearAdapterInterface();
}

using CanSplit = test::FreshStateTest;

TEST_F(CanSplit, MessagesByVariant)
{
    std::vector<ByteArray> messages;
    gProtocolVariant = pvVorplex;
    // Empty input is a success that yields no messages, not a refusal.
    ASSERT_TRUE(SplitIntoCanMessages(Bytes{}, gProtocolVariant, messages));
    EXPECT_TRUE(messages.empty());
    ASSERT_TRUE(SplitIntoCanMessages(Bytes(7, 1), gProtocolVariant, messages));
    EXPECT_EQ(messages, (std::vector<ByteArray>{{0, 1, 1, 1, 1, 1, 1, 1}}));
    // The eighth byte no longer fits beside the sequence byte, so a second message carries
    // sequence 1 and that one byte. The result also shows that the list is replaced, not added to,
    // as the same vector is used throughout.
    ASSERT_TRUE(SplitIntoCanMessages(Bytes(8, 1), gProtocolVariant, messages));
    EXPECT_EQ(messages, (std::vector<ByteArray>{{0, 1, 1, 1, 1, 1, 1, 1}, {1, 1}}));
    gProtocolVariant = pvTricore;
    // This variant has no sequence byte: the data goes out unchanged as one message.
    ASSERT_TRUE(SplitIntoCanMessages(Bytes{1, 2, 3}, gProtocolVariant, messages));
    EXPECT_EQ(messages, (std::vector<ByteArray>{{1, 2, 3}}));
}

} // namespace
} // namespace plclink
