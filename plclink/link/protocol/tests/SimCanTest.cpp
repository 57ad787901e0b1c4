// The request layer against the controller simulator on the virtual CAN bus, in real time: SDO
// transfers of variants 2 and 3 (command bytes, block sizes, lost segments, faults), the block
// probe, and variant 1's framed messages.
#include "plclink/testing/CanTestBus.h"
#include "plclink/testing/FreshStateTest.h"
#include "plclink/testing/RealTimeWindow.h"

#include "plclink/lifecycle/GlobalState.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/can/CanLink.h"
#include "plclink/link/protocol/BlockDriver.h"
#include "plclink/link/protocol/CodesysDriver.h"
#include "plclink/link/protocol/Interface.h"
#include "plclink/link/protocol/ProtocolSwitch.h"
#include "plclink/link/protocol/Requests.h"
#include "plclink/link/protocol/SdoClient.h"
#include "plclink/link/protocol/Variant1Driver.h"
#include "plclink/testing/TestLink.h"
#include "sim/controller/ControllerSim.h"
#include "testsupport/PseudoTerminal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

namespace plclink {
namespace {

using Bytes = std::vector<std::uint8_t>;
using sim::controller::Channel;
using sim::controller::ControllerConfig;
using sim::controller::ControllerSim;
using sim::controller::Faults;

constexpr std::int16_t kNode = 32;
constexpr int kBoardIpci165 = 0;

// Ascending values make a lost, doubled or swapped byte show up in a comparison. The cast wraps
// after 255, so long data repeats every 256 bytes.
Bytes counting(std::size_t count, std::uint8_t from = 1)
{
    Bytes b(count);
    for (std::size_t i = 0; i < count; ++i)
        b[i] = static_cast<std::uint8_t>(from + i);
    return b;
}

Bytes msg(std::initializer_list<std::uint8_t> bytes)
{
    Bytes m(bytes);
    m.resize(8, 0);
    return m;
}

// Each test drives the real request layer against a simulator that start() builds anew. Tests then
// read the simulator's logs: canMessages() for the raw frames, requests() for the data as the
// controller put it together.
class SimCanTest : public test::FreshStateTest {
protected:
    void TearDown() override
    {
        // The interface is closed while the simulator still exists, in the same order as in
        // start().
        CloseAllInterfaces(TestLink());
        sim.reset();
    }

    // May be called several times in one test, once for each table row: it tears down the previous
    // session first, so armed faults, logs and response lengths of one row do not reach the next.
    void start(int variant, const std::function<void(ControllerConfig&)>& adjust = {})
    {
        CloseAllInterfaces(TestLink());
        sim.reset();
        // The reset has to come before the settings below are written, or it would undo them. For
        // the same reason tests set gCanBlockSupport and canBlockActive after calling start().
        ResetGlobalState();
        ControllerConfig config;
        config.variant = variant;
        config.nodeId = variant == 1 ? 5 : kNode;
        // Runs after the defaults and before the simulator is built from the configuration, so a
        // test can override any of them; the node the client uses is then read from the adjusted
        // configuration.
        if (adjust)
            adjust(config);
        sim = std::make_unique<ControllerSim>(config);
        // sim is null between a reset and the next make_unique, hence the test of the pointer
        // before its use.
        window.runAheadWhile([this] { return sim && sim->keepsSilent(); });
        ASSERT_TRUE(sim->startCan(test::testBusName(), false, "virtualcan"));
        gInterface = ifCan;
        gProtocolVariant = static_cast<ProtocolVariant>(variant);
        gCanBoard = kBoardIpci165;
        gVciVersion = 1;
        gDownloadId = static_cast<std::int16_t>(config.nodeId);
        FitCanSettingsToVariant(gProtocolVariant);
        OpenInterface(TestLink());
        ASSERT_TRUE(gInterfaceReady);
    }

    void arm(const std::function<void(Faults&)>& change)
    {
        // Changes a copy of the current faults and writes it back, so faults armed earlier stay in
        // force.
        Faults f = sim->model().faults();
        change(f);
        sim->model().setFaults(f);
    }

    // The messages the controller received; waits for at least count of them to arrive.
    std::vector<Bytes> sent(std::size_t count = 0) const
    {
        // The controller receives on its own time, so a message may be logged after the client's
        // call has returned. A wait that runs out is not reported here; the caller's comparison
        // then sees too few messages. With count 0 it returns at once.
        testsupport::waitUntil([&] { return sim->model().canMessages().size() >= count; });
        std::vector<Bytes> out;
        for (const auto& m : sim->model().canMessages())
            out.push_back(m.data);
        return out;
    }
    std::vector<Bytes> sentWithCommand(std::uint8_t command) const
    {
        std::vector<Bytes> out;
        for (const Bytes& m : sent())
            if (!m.empty() && m[0] == command)
                out.push_back(m);
        return out;
    }

    bool exchange(const Bytes& request, ByteArray& response)
    {
        // A failed send skips the receive, so false does not tell which half failed.
        return SendServiceRequest(TestLink(), request) && ReceiveServiceResponse(TestLink(), response);
    }

    test::RealTimeWindow window;
    std::unique_ptr<ControllerSim> sim;
};

TEST_F(SimCanTest, SdoCommandBytesOfTheDownloads)
{
    struct Case {
        const char* name;
        bool blocks;
        std::uint16_t index;
        Bytes data;
        std::vector<Bytes> wire;
    };
    const Bytes ten = counting(10);
    const Bytes fourteen = counting(14);
    // The command byte carries the number of unused bytes. Expedited frames have 4 data bytes:
    // 0x27 leaves 1 unused for 3 bytes, 0x2F leaves 3 for 1 byte. In segments of 7, 0x19 is the
    // last one with the toggle set and 4 unused, so 3 bytes count, and 0x11 is the same with none
    // unused. The block end follows suit: 0xC1 for 14 bytes, 0xD1 for 10 bytes padded by 4.
    const Case cases[] = {
        {"expedited, 3 bytes", false, kSdoRequestIndex, {0x10, 0x00, 0x00}, {msg({0x27, 0x25, 0x10, 0x01, 0x10})}},
        {"expedited, 1 byte", false, kSdoRequestIndex, {0x10}, {msg({0x2F, 0x25, 0x10, 0x01, 0x10})}},
        {"segmented, 10 bytes",
         false,
         kSdoRequestIndex,
         ten,
         {msg({0x21, 0x25, 0x10, 0x01, 0x0A}), msg({0x00, 1, 2, 3, 4, 5, 6, 7}), msg({0x19, 8, 9, 10})}},
        {"segmented, 14 bytes: the last segment holds 7",
         false,
         kSdoRequestIndex,
         fourteen,
         {msg({0x21, 0x25, 0x10, 0x01, 0x0E}), msg({0x00, 1, 2, 3, 4, 5, 6, 7}),
          msg({0x11, 8, 9, 10, 11, 12, 13, 14})}},
        {"block, 14 bytes of bulk",
         true,
         kSdoBulkIndex,
         fourteen,
         {msg({0xC0, 0x50, 0x1F, 0x01, 0x0E}), msg({0x01, 1, 2, 3, 4, 5, 6, 7}), msg({0x82, 8, 9, 10, 11, 12, 13, 14}),
          msg({0xC1})}},
        {"block, 10 bytes: 4 bytes of padding",
         true,
         kSdoRequestIndex,
         ten,
         {msg({0xC0, 0x25, 0x10, 0x01, 0x0A}), msg({0x01, 1, 2, 3, 4, 5, 6, 7}), msg({0x82, 8, 9, 10}), msg({0xD1})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(2);
        LinkContext& can = TestLink();
        can.canBlockActive = c.blocks;
        EXPECT_TRUE(BlockDriver::Codesys(can, {c.index, 1})
                        .send(1, c.data, true, {.transferSize = static_cast<std::uint32_t>(c.data.size())}));
        EXPECT_EQ(sent(), c.wire);
        const auto log = sim->model().requests();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].bytes, c.data) << "the controller took the data whole";
        // The index alone decides the channel; segmented and block transfers of one object are
        // logged alike.
        EXPECT_EQ(log[0].channel, c.index == kSdoBulkIndex ? Channel::SdoBulk : Channel::SdoRequest);
    }
}

TEST_F(SimCanTest, UploadsOfEachKind)
{
    struct Case {
        const char* name;
        bool blocks;
        std::size_t length;
        std::vector<std::uint8_t> pcCommands; // first bytes of what the PC sent for the upload
    };
    // 0x60 and 0x70 ask for successive segments with the toggle alternating, so 8 and 10 bytes
    // both need the pair. In a block upload 0xA3 starts the sending, 0xA2 acknowledges the one
    // block of three segments and 0xA1 answers the end. Eight bytes do not exceed the limit of 8
    // given in the initiate, so the server falls back to an ordinary upload.
    const Case cases[] = {
        {"expedited, 2 bytes", false, 2, {0x40}},
        {"segmented, 10 bytes", false, 10, {0x40, 0x60, 0x70}},
        {"block asked, 8 bytes: the server answers with an ordinary upload", true, 8, {0xA0, 0x60, 0x70}},
        {"block, 20 bytes", true, 20, {0xA0, 0xA3, 0xA2, 0xA1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(2);
        sim->model().setResponseLength(0x10, c.length);
        // The request goes out before the block flag is set and its messages are cleared
        // afterwards, so the log holds just the upload under test.
        ASSERT_TRUE(SendServiceRequest(TestLink(), Bytes{0x10}));
        TestLink().canBlockActive = c.blocks;
        sim->model().clearRequests();
        ByteArray response;
        EXPECT_TRUE(ReceiveServiceResponse(TestLink(), response));
        ASSERT_EQ(response.size(), c.length);
        EXPECT_EQ(response[0], 0);
        EXPECT_EQ(response[1], 0);
        std::vector<std::uint8_t> commands;
        // Waits for the expected number, since the client's last message may still be on its way
        // when the receive returns.
        for (const Bytes& m : sent(c.pcCommands.size()))
            commands.push_back(m[0]);
        EXPECT_EQ(commands, c.pcCommands);
        ASSERT_FALSE(sent().empty());
        EXPECT_EQ(sent().front(), c.blocks ? msg({0xA0, 0x25, 0x10, 0x03, 0x7F, 0x08}) : msg({0x40, 0x25, 0x10, 0x03}));
    }
}

// A program stream goes the way of its variant: variant 1's block frames, else the bulk object's
// download (a block download when the controller took them); either way the controller gets it whole.
TEST_F(SimCanTest, AStreamTakesTheDriverOfItsVariant)
{
    struct Case {
        const char* name;
        int variant;
        bool blocks;
    };
    // Variant 1 has the block flag set on purpose: it must make no difference there, and no 0xC0
    // may appear.
    const std::vector<Case> cases{
        {"variant 1", 1, true}, {"variant 2, segmented", 2, false}, {"variant 3, block download", 3, true}};
    const Bytes data = counting(14);
    const SendOptions options{.transferSize = static_cast<std::uint32_t>(data.size())};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.variant);
        LinkContext& can = TestLink();
        can.canBlockActive = c.blocks;
        EXPECT_TRUE(BlockDriver::ForStream(can).send(1, data, true, options));
        EXPECT_EQ(sent(1).front()[0] == 0xC0, c.variant != 1 && c.blocks) << "a block download's initiate";
        // The controller logs the stream once it has acknowledged it, which may be after the send returns.
        testsupport::waitUntil([&] { return !sim->model().requests().empty(); });
        const auto log = sim->model().requests();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].channel, c.variant == 1 ? Channel::CanBlock : Channel::SdoBulk);
        EXPECT_EQ(log[0].bytes, data);
    }
}

TEST_F(SimCanTest, BlockDownloadWaitsForTheServersBlockSize)
{
    start(2, [](ControllerConfig& c) { c.sdoBlockSize = 2; });
    TestLink().canBlockActive = true;
    const Bytes data = counting(30);
    const SendOptions thirtyBytes{.transferSize = 30};
    // The bulk senders feed one transfer in pieces; the tail of each waits for the next.
    BlockDriver bulk = BlockDriver::Codesys(TestLink(), kBulkObject);
    // Of these 17 bytes 14 fill segments 1 and 2, and 3 are held back because the transfer is not
    // finished. The second call joins them to its 13 bytes: 14 more go as segments 1 and 2, and
    // the last 2 as 0x81. With 5 unused bytes the end is 0xC1 + 5 * 4 = 0xD5.
    EXPECT_TRUE(bulk.send(1, Bytes(data.begin(), data.begin() + 17), false, thirtyBytes));
    EXPECT_TRUE(bulk.send(2, Bytes(data.begin() + 17, data.end()), true, thirtyBytes));
    std::vector<std::uint8_t> commands;
    for (const Bytes& m : sent())
        commands.push_back(m[0]);
    // Segments 1, 2 and an acknowledge, 1, 2 and an acknowledge, the last, then the end (5 pad bytes).
    EXPECT_EQ(commands, (std::vector<std::uint8_t>{0xC0, 0x01, 0x02, 0x01, 0x02, 0x81, 0xD5}));
    const auto log = sim->model().requests();
    // Two sends must arrive as one request, which shows that the second continued the open
    // transfer instead of starting another.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].bytes, data);
}

TEST_F(SimCanTest, BlockUploadAcknowledgesEachBlock)
{
    start(2);
    sim->model().setResponseLength(0x10, 2000); // 286 segments: 127, 127 and 32
    TestLink().canBlockActive = true;
    ByteArray response;
    ASSERT_TRUE(exchange(Bytes{0x10}, response));
    EXPECT_EQ(response.size(), 2000u);
    // An acknowledge names the last segment received in order, then the size wanted for the next
    // block. The last block has 32 segments because 286 - 2 * 127 = 32.
    EXPECT_EQ(sentWithCommand(0xA2),
              (std::vector<Bytes>{msg({0xA2, 127, 127}), msg({0xA2, 127, 127}), msg({0xA2, 32, 127})}));
}

TEST_F(SimCanTest, LostUploadSegmentIsSentAgainOrTheUploadFails)
{
    struct Case {
        const char* name;
        bool blocks;
        int lost;
        bool done;
        std::vector<Bytes> acks;
    };
    // The server resumes right after the acknowledged segment with a full new block. With segment
    // 50 lost, 49 are acknowledged, the next block covers 50 to 176, and 286 - 176 = 110 remain.
    // With 130 lost, 127 + 2 = 129 have arrived, the next block reaches 256, and 30 remain. An
    // ordinary upload has no way to ask again and fails.
    const Case cases[] = {
        {"block upload, segment 50",
         true,
         50,
         true,
         {msg({0xA2, 49, 127}), msg({0xA2, 127, 127}), msg({0xA2, 110, 127})}},
        {"block upload, segment 3 of the second block",
         true,
         130,
         true,
         {msg({0xA2, 127, 127}), msg({0xA2, 2, 127}), msg({0xA2, 127, 127}), msg({0xA2, 30, 127})}},
        // Without the block's last segment the client cannot tell the block has ended.
        {"block upload, the last segment of a block", true, 127, false, {}},
        {"block upload, the last segment of the transfer", true, 286, false, {}},
        {"segmented upload, segment 10", false, 10, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(2);
        sim->model().setResponseLength(0x10, 2000);
        TestLink().canBlockActive = c.blocks;
        ByteArray whole;
        // A first exchange without faults supplies the reference answer. The fault is armed only
        // afterwards, and the log is cleared so that the acknowledges of this first upload are not
        // counted.
        ASSERT_TRUE(exchange(Bytes{0x10}, whole));
        arm([&](Faults& f) { f.loseSegment = c.lost; });
        sim->model().clearRequests();
        ByteArray response;
        EXPECT_EQ(exchange(Bytes{0x10}, response), c.done);
        if (c.done) {
            EXPECT_EQ(response, whole) << "nothing dropped";
            EXPECT_EQ(sentWithCommand(0xA2), c.acks);
        }
    }
}

TEST_F(SimCanTest, FaultsEndTheExchangeInFalse)
{
    struct Case {
        const char* name;
        bool blocks;
        std::function<void(Faults&)> fault;
    };
    const Case cases[] = {
        {"no answer to the download", false, [](Faults& f) { f.cutSdoAtMessage = 0; }},
        {"abort instead of the download answer", false, [](Faults& f) { f.abortAtMessage = 1; }},
        {"silent after the upload initiate", false, [](Faults& f) { f.cutSdoAtMessage = 1; }},
        {"silent in the middle of the segments", false, [](Faults& f) { f.cutSdoAtMessage = 12; }},
        {"silent before the last segment", false, [](Faults& f) { f.cutSdoAtMessage = 22; }},
        {"abort among the segments", false, [](Faults& f) { f.abortAtMessage = 8; }},
        {"wrong toggle", false, [](Faults& f) { f.wrongToggleAt = 4; }},
        {"block upload: silent in a block", true, [](Faults& f) { f.cutSdoAtMessage = 10; }},
        {"block upload: silent before the end request", true, [](Faults& f) { f.cutSdoAtMessage = 23; }},
        {"block upload: abort instead of a segment", true, [](Faults& f) { f.abortAtMessage = 5; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(2);
        TestLink().canBlockActive = c.blocks;
        // Armed after start(), because the faults belong to the simulator that start() has just
        // built.
        arm(c.fault);
        // The login answer: 154 bytes, an expedited request and 22 segments or one block of them.
        ByteArray response;
        EXPECT_FALSE(exchange(Bytes{0x01}, response));
    }
}

TEST_F(SimCanTest, RequestsTheTransferCannotCarryAreRefused)
{
    start(2);
    for (const bool blocks : {false, true}) {
        SCOPED_TRACE(blocks ? "block download" : "segmented download");
        TestLink().canBlockActive = blocks;
        EXPECT_FALSE(SendServiceRequest(TestLink(), Bytes{}));
        // The limit for one request is 262 bytes, checked from both sides: 263 must be refused
        // before even an initiate is sent, 262 must pass.
        EXPECT_FALSE(SendServiceRequest(TestLink(), Bytes(263, 0x55)));
        EXPECT_TRUE(sent().empty()) << "nothing went out";
        EXPECT_TRUE(SendServiceRequest(TestLink(), Bytes(262, 0x33))) << "262 bytes still go";
        // The announced 600 bytes exceed the 256 + 259 = 515 offered below, so the second block is
        // refused for its own length and not for overrunning the total.
        const SendOptions sixHundredBytes{.transferSize = 600};
        LinkContext& can = TestLink();
        can.canBlockActive = blocks;
        BlockDriver bulk = BlockDriver::Codesys(can, kBulkObject);
        EXPECT_TRUE(bulk.send(1, Bytes(256, 0x11), false, sixHundredBytes));
        // 4 bytes wait from the first block; with 259 more the transfer would hold 263.
        EXPECT_FALSE(bulk.send(2, Bytes(259, 0x22), true, sixHundredBytes));
        // Empties the message log for the next round, whose check that nothing went out would
        // otherwise find this round's messages.
        sim->model().clearRequests();
    }
}

TEST_F(SimCanTest, BlockProbeAfterTheLogin)
{
    for (const bool offered : {true, false}) {
        SCOPED_TRACE(offered ? "block transfers offered" : "block transfers refused");
        start(3, [&](ControllerConfig& c) { c.blockTransfers = offered; });
        // Without this setting the login makes no probe, as the next test shows.
        gCanBlockSupport = true;
        ByteArray login;
        EXPECT_TRUE(ConnectToController(TestLink(), login));
        EXPECT_EQ(login.size(), 154u);
        EXPECT_EQ(TestLink().canBlockActive, offered);
        // Exactly one block initiate is expected in both rounds: a refused probe is not repeated
        // as a block download, and the login still succeeds with its full answer.
        EXPECT_EQ(sentWithCommand(0xC0).size(), 1u) << "the probe's login is a block download";
        ByteArray logout;
        EXPECT_TRUE(LogoutFromController(TestLink(), logout)) << "the session goes on either way";
        EXPECT_EQ(logout, (Bytes{0x00, 0x00}));
    }
}

TEST_F(SimCanTest, LoginWithoutBlockSupportMakesNoProbe)
{
    start(2);
    ByteArray login;
    EXPECT_TRUE(ConnectToController(TestLink(), login));
    EXPECT_FALSE(TestLink().canBlockActive);
    // A single request means the login was not sent a second time to try out block transfers.
    EXPECT_EQ(sim->model().requests().size(), 1u);
    ASSERT_FALSE(sent().empty());
    // The login service 0x01 is one byte long and therefore fits into an expedited frame, with no
    // segments after it.
    EXPECT_EQ(sent().front(), msg({0x2F, 0x25, 0x10, 0x01, 0x01}));
}

TEST_F(SimCanTest, Variant1SessionAndTheAcknowledgePauseAfterTheRunCommand)
{
    start(1);
    ByteArray login;
    ASSERT_TRUE(ConnectToController(TestLink(), login));
    EXPECT_EQ(login.size(), 15u);
    // The start's final acknowledge leaves 200 ms late.
    const auto before = std::chrono::steady_clock::now();
    // From here on start names these options and hides the fixture's start() for the rest of the
    // test.
    const SendOptions start{.pauseBeforeFinalAcknowledge = true};
    ByteArray response;
    // The same options go to both halves, as the pause falls before the acknowledge that closes
    // the exchange. Only a lower bound is checked, so a slow machine cannot fail the test.
    EXPECT_TRUE(SendServiceRequest(TestLink(), Bytes{0x03}, start) &&
                ReceiveServiceResponse(TestLink(), response, start));
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(200));
    EXPECT_EQ(response, (Bytes{0x00, 0x00}));
    ByteArray logout;
    EXPECT_TRUE(LogoutFromController(TestLink(), logout));
    // One final acknowledge for each of the three exchanges: login, run command and logout. The
    // delayed one must arrive and be counted like the others.
    EXPECT_EQ(sim->model().counters().finalAcksReceived, 3u);
}

} // namespace
} // namespace plclink
