/*
 * Exercises the VCI calls and the wrapper's receive event against a peer on the adapter bus, which
 * sends frames to the board and receives what the board transmits. The library tests bring a board
 * up through startBoard(), while the wrapper tests take the same steps on a VCIWrapper: open,
 * initialise, configure queues, assign, start. Frames arrive some time after they are sent, so the
 * tests wait for a condition with a time limit before they check the result.
 */
#include "platform/can/testing/CanTestSupport.h"
#include "platform/canadapter/AdapterBus.h"
#include "platform/canadapter/testing/AdapterPeerFixture.h"
#include "platform/vci/VciLibrary.h"
#include "platform/vci/VciWrapper.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::can::CanFrame;

// startBoard() leaves the queue handles in tx and rx, which waitForMessages() and the tests then
// use, so the fixture serves one board at a time.
class VciTest : public AdapterPeerFixture {
protected:
    void TearDown() override
    {
        // Closes boards that a test left open, also when a failed ASSERT ended it early, so no
        // handle lasts into the next test.
        vci::VCI_Init();
        AdapterPeerFixture::TearDown();
    }

    // A started board with a transmit queue and a receive queue of `size` for code/mask.
    std::int32_t startBoard(std::uint32_t code, std::uint32_t mask, std::uint16_t size = 40)
    {
        // The order matters: the assignment needs the receive handle that the configuration
        // returns, and the board takes frames only once started. The checks are EXPECT because an
        // ASSERT cannot be used in a function that returns a value.
        const std::int32_t board = vci::VCI_PrepareBoardMsg(0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        EXPECT_GE(board, 0);
        EXPECT_EQ(vci::VCI_InitCan(board, 0, 0x03, 0x1C, 0), vci::VCI_OK);
        EXPECT_EQ(vci::VCI_ConfigQueue(board, 0, vci::VCI_TX_QUE, 40, 0, 0, 10, &tx), vci::VCI_OK);
        EXPECT_EQ(vci::VCI_ConfigQueue(board, 0, vci::VCI_RX_QUE, size, 0, 0, 10, &rx), vci::VCI_OK);
        EXPECT_EQ(vci::VCI_AssignRxQueObj(board, rx, vci::VCI_ACCEPT, code, mask), vci::VCI_OK);
        EXPECT_EQ(vci::VCI_StartCan(board, 0), vci::VCI_OK);
        return board;
    }

    bool waitForMessages(std::int32_t board, int count)
    {
        // At least count, as more may have come in between two looks; a negative status for an
        // unknown board does not satisfy it and the wait times out.
        return cantest::waitFor([&] { return vci::VCI_ReadQueStatus(board, rx) >= count; }, 3000);
    }

    std::uint16_t tx = 0;
    std::uint16_t rx = 0;
};

TEST_F(VciTest, ReceiveQueueTakesWhatTheAssignmentLetsThrough)
{
    // Code and mask give 0x580. 0x586 and 0x5FF also give 0x580 under the mask and pass; 0x605
    // gives 0x400 and 0x185 gives 0x180, so both are kept out.
    const std::int32_t board = startBoard(0x585, 0xF580);
    for (std::uint32_t id : {0x586u, 0x605u, 0x5FFu, 0x185u})
        ASSERT_TRUE(peer.send({id, false, false, 2, {static_cast<std::uint8_t>(id), 0x42}}));
    ASSERT_TRUE(waitForMessages(board, 2));
    QCoreApplication::processEvents();
    vci::VCI_CAN_OBJ objects[4]{};
    // There is room for four, so a frame wrongly let through would show in the number read.
    ASSERT_EQ(vci::VCI_ReadQueObj(board, rx, 4, objects), 2);
    EXPECT_EQ(objects[0].id, 0x586u);
    EXPECT_EQ(objects[1].id, 0x5FFu);
    EXPECT_EQ(objects[0].len_rtr & 0x0F, 2);
    EXPECT_EQ(objects[0].a_data[1], 0x42);
}

TEST_F(VciTest, FullReceiveQueueLeavesTheRestOnTheBus)
{
    // Room for 4 of the 10 frames, so 6 have to wait on the bus.
    const std::int32_t board = startBoard(0x100, 0xFFFF, 4);
    for (std::uint8_t n = 0; n < 10; ++n)
        ASSERT_TRUE(peer.send({0x100, false, false, 1, {n}}));
    ASSERT_TRUE(waitForMessages(board, 4));
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the rest arrives meanwhile
    EXPECT_EQ(vci::VCI_ReadQueStatus(board, rx), 4);
    std::vector<int> got;
    vci::VCI_CAN_OBJ object{};
    // Each read makes room for a frame still waiting on the bus, so the loop waits for a message
    // before every read. It ends after ten, or when none comes within the time limit.
    while (got.size() < 10 && waitForMessages(board, 1) && vci::VCI_ReadQueObj(board, rx, 1, &object) == 1)
        got.push_back(object.a_data[0]);
    // The unbroken order shows that no frame was lost, doubled or overtaken while the queue was
    // full.
    EXPECT_EQ(got, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(VciTest, TransmitAndBoardLifecycle)
{
    const std::int32_t board = startBoard(0x585, 0xFFFF);
    const std::uint8_t data[3] = {1, 2, 3};
    EXPECT_EQ(vci::VCI_TransmitObj(board, tx, 0x605, 3, data), vci::VCI_OK);
    CanFrame frame;
    ASSERT_TRUE(cantest::receiveWithin(peer, frame));
    EXPECT_EQ(frame, (CanFrame{0x605, false, false, 3, {1, 2, 3}}));
    // The handle is a known queue but of the wrong kind, which is a parameter error; the stopped
    // board further down gives the generic error for a correct handle.
    EXPECT_EQ(vci::VCI_TransmitObj(board, rx, 0x605, 3, data), vci::VCI_PARA_ERR) << "not a transmit queue";
    EXPECT_EQ(vci::VCI_ResetBoard(board), vci::VCI_OK);
    EXPECT_EQ(vci::VCI_TransmitObj(board, tx, 0x605, 3, data), vci::VCI_ERR) << "stopped";
    EXPECT_EQ(vci::VCI_CancelBoard(board), vci::VCI_OK);
    // The wrapper's poll() relies on this negative status to pass over a board that the handler
    // has closed.
    EXPECT_LT(vci::VCI_ReadQueStatus(board, rx), 0) << "the handle is gone";
}

TEST_F(VciTest, MissingBusIsNoBoard)
{
    // Points the adapter at a bus that is not there, so that opening a valid board type has to
    // fail.
    platform::can::setAdapterInterface(cantest::busName(cantest::freePort()));
    EXPECT_EQ(vci::VCI_PrepareBoardMsg(0, 0, 0, nullptr, nullptr, nullptr, nullptr), vci::VCI_HWSW_ERR);
    // 20 is the first type past the range 0..19. The parameter error comes even though the bus is
    // missing, so the type is judged first.
    EXPECT_EQ(vci::VCI_PrepareBoardMsg(20, 0, 0, nullptr, nullptr, nullptr, nullptr), vci::VCI_PARA_ERR);
}

// The data of one message read through the wrapper; none when the queue was empty.
std::optional<std::vector<std::uint8_t>> readOneMessage(vci::VCIWrapper& wrapper, std::int32_t board,
                                                        std::int32_t queue)
{
    std::int32_t read = 0;
    std::uint32_t stamp = 0, id = 0;
    std::uint8_t length = 0, remote = 0, reserved = 0;
    std::vector<std::uint8_t> data;
    wrapper.ReadQueObj(board, queue, 1, read, stamp, id, length, remote, reserved, data);
    // Covers an empty queue and a negative error alike. The optional keeps a message without data
    // bytes apart from no message.
    if (read != 1)
        return std::nullopt;
    return data;
}

TEST_F(VciTest, WrapperRaisesItsReceiveEventWhileEventsRun)
{
    vci::VCIWrapper wrapper;
    std::vector<std::pair<std::int32_t, std::int32_t>> events;
    std::int32_t board = -1, result = 0, txQueue = -1, rxQueue = -1;
    wrapper.OpenBoard(0, 0, 1, board);
    ASSERT_GE(board, 0);
    wrapper.InitCan(board, 0, 0x03, 0x1C, 0, result);
    wrapper.ConfigQueue(board, 0, vci::VCI_TX_QUE, 80, 0, 0, 0, txQueue);
    wrapper.ConfigQueue(board, 0, vci::VCI_RX_QUE, 40, 1, 0, 1000, rxQueue);
    wrapper.AssignRxQueObj(board, rxQueue, vci::VCI_ACCEPT, 0x585, 0xFFFF, result);
    EXPECT_EQ(result, 1);
    wrapper.StartCan(board, 0, result);
    std::vector<std::uint8_t> received;
    // Setting the handler after StartCan loses nothing here, as the peer sends only afterwards. It
    // reads through the wrapper from inside the event, the way a real handler does.
    wrapper.setOnVCIRxEvent([&](std::int32_t b, std::int32_t q) {
        events.emplace_back(b, q);
        if (const auto data = readOneMessage(wrapper, b, q))
            received = *data;
    });
    ASSERT_TRUE(peer.send({0x585, false, false, 8, {1, 2, 3, 4, 5, 6, 7, 8}}));
    // The event is raised only from a running event loop, so the wait has to process events while
    // it checks.
    ASSERT_TRUE(cantest::waitFor([&] { return !received.empty(); }, 3000));
    EXPECT_EQ(events.front(), std::make_pair(board, rxQueue));
    EXPECT_EQ(received, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    wrapper.TransmitObj(board, txQueue, 0x605, 2, {9, 9}, result);
    EXPECT_EQ(result, 1);
    wrapper.ResetBoard(board, result);
    wrapper.CancelBoard(board, result);
    EXPECT_EQ(result, vci::VCI_OK);
}

// The event comes on each arrival, again while a handler that reads one message an event leaves
// some unread, and again for a message after the queue was read empty; closing the board stops
// the watch before its descriptor goes, so the event loop warns of no invalid descriptor.
TEST_F(VciTest, WrapperOffersEveryMessageAndClosesItsWatchCleanly)
{
    // Static because the message handler is a plain function pointer: its lambda cannot capture,
    // so it could not reach a local vector. For the same reason it is cleared at the start of each
    // run.
    static std::vector<std::string> warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { warnings.push_back(text.toStdString()); });
    vci::VCIWrapper wrapper;
    std::int32_t board = -1, result = 0, rxQueue = -1;
    wrapper.OpenBoard(0, 0, 1, board);
    ASSERT_GE(board, 0);
    wrapper.InitCan(board, 0, 0x03, 0x1C, 0, result);
    wrapper.ConfigQueue(board, 0, vci::VCI_RX_QUE, 40, 1, 0, 1000, rxQueue);
    wrapper.AssignRxQueObj(board, rxQueue, vci::VCI_ACCEPT, 0x585, 0xFFFF, result);
    wrapper.StartCan(board, 0, result);
    std::vector<std::uint8_t> firstBytes;
    wrapper.setOnVCIRxEvent([&](std::int32_t b, std::int32_t q) {
        if (const auto data = readOneMessage(wrapper, b, q); data && !data->empty())
            firstBytes.push_back(data->front());
    });
    for (std::uint8_t n = 1; n <= 3; ++n)
        ASSERT_TRUE(peer.send({0x585, false, false, 1, {n}}));
    // The handler takes one message an event, so any that are queued together reach it through the
    // retry timer.
    ASSERT_TRUE(cantest::waitFor([&] { return firstBytes.size() == 3; }, 3000));
    // The queue has been read empty by now, so this one is noticed only if the notifier was
    // enabled again.
    ASSERT_TRUE(peer.send({0x585, false, false, 1, {4}}));
    ASSERT_TRUE(cantest::waitFor([&] { return firstBytes.size() == 4; }, 3000));
    EXPECT_EQ(firstBytes, (std::vector<std::uint8_t>{1, 2, 3, 4}));
    wrapper.ResetBoard(board, result);
    wrapper.CancelBoard(board, result);
    // Sent after the board is closed: it must raise no event, and processing events gives a
    // notifier left on the old descriptor the chance to warn.
    ASSERT_TRUE(peer.send({0x585, false, false, 1, {5}}));
    QCoreApplication::processEvents();
    qInstallMessageHandler(previous);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    EXPECT_EQ(firstBytes.size(), 4u);
}

} // namespace
