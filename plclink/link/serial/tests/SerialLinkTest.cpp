/*
 * Runs the serial link against a pseudo-terminal that plays the controller. In the receive tests a
 * peer thread writes reply pieces with pauses while the test thread waits in ReceiveSerialFrame;
 * the reply, the time-out flag and the comments in the dump then show how the wait ended. The
 * later tests open and lose ports: the RS232 port by pointing its number at a missing device, the
 * USB port by taking its device out of a test device list.
 */
#include "plclink/testing/FakeMainWindow.h"
#include "plclink/testing/FreshStateTest.h"
#include "plclink/testing/RealTimeWindow.h"
#include "plclink/testing/Rs232Interface.h"
#include "plclink/testing/TestSerialPorts.h"
#include "plclink/testing/UsbDeviceList.h"

#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/protocol/Interface.h"
#include "plclink/link/serial/ComDump.h"
#include "plclink/link/serial/SerialLink.h"
#include "plclink/testing/TestLink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>
#include <vector>

namespace plclink {
namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

using test::kRs232Port;
// The device list and MSComm2 must both use this number, or the port is refused as no USB virtual
// COM port.
constexpr int kUsbPort = 5;

std::vector<std::string> dumpComments()
{
    std::vector<std::string> comments;
    std::string text, comment;
    std::uint32_t colour = 0;
    // Restart is true for the first line alone, so the comments come in the order the frames were
    // logged.
    for (bool restart = true; GetNextComDumpLine(gProtocolVariant, restart, text, comment, colour); restart = false)
        comments.push_back(comment);
    return comments;
}

// The controller's end of the line: writes pieces with pauses between them, from its own thread.
class SplittingPeer {
public:
    // The line is held by reference and must outlive the peer.
    explicit SplittingPeer(const testsupport::PseudoTerminal& line) : m_line(line) {}
    // Destroying a std::thread that is still joinable ends the program, so the peer waits for its
    // thread first.
    ~SplittingPeer() { join(); }

    struct Piece {
        std::chrono::milliseconds pause;
        Bytes bytes;
    };
    // beforeLast runs on the peer's thread just before the final piece (to look at the receiver then).
    void play(std::vector<Piece> pieces, std::function<void()> beforeLast = {})
    {
        // The pieces and the hook move into the thread, so the caller's temporaries may go. The
        // peer must be joined before it plays again, because assigning to a running thread ends
        // the program.
        m_thread = std::thread([this, pieces = std::move(pieces), beforeLast = std::move(beforeLast)] {
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                std::this_thread::sleep_for(pieces[i].pause);
                // The hook runs after the pause and before the write, so a receiver that wrongly
                // took the earlier pieces as complete has had that pause to return.
                if (i + 1 == pieces.size() && beforeLast)
                    beforeLast();
                m_line.write(pieces[i].bytes);
            }
        });
    }
    void join()
    {
        // May be called repeatedly: a test, TearDown and the destructor can each join, and the
        // later calls find nothing to wait for.
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    const testsupport::PseudoTerminal& m_line;
    std::thread m_thread;
};

class SerialLinkTest : public test::FreshStateTest {
protected:
    void SetUp() override
    {
        StartComDump();
        test::openRs232Interface(line, ports.MSComm1());
    }
    void TearDown() override
    {
        // The peer finishes first, so it does not write while the interface is being closed. A
        // test that ends early therefore still waits for the remaining pieces.
        peer.join();
        test::closeRs232Interface();
    }

    // Members are destroyed in reverse order, so the peer, declared last, goes before the line it
    // writes to.
    testsupport::PseudoTerminal line;
    test::TestSerialPorts ports;
    test::RealTimeWindow window;
    SplittingPeer peer{line};
};

TEST_F(SerialLinkTest, AcknowledgeInOneReadCompletes)
{
    const Bytes ack{0x55, 0x55, 0x0A, 0x00, 0x01, 0x00};
    peer.play({{20ms, ack}});
    ByteArray reply;
    EXPECT_TRUE(ReceiveSerialFrame(TestLink(), reply, 3000));
    EXPECT_EQ(reply, ack);
    // The one empty comment means that one frame was logged and that it neither failed nor timed
    // out.
    EXPECT_EQ(dumpComments(), (std::vector<std::string>{""}));
}

TEST_F(SerialLinkTest, AcknowledgeAfterOtherBytesTimesOutAsTimeOver)
{
    // The bytes add up to 55 55 55 0A 00 01 00. The third is not 0x0A, so this is no acknowledge,
    // yet the start is not a bad one either. The receiver does not search for a later start and
    // waits until the time-out.
    peer.play({{10ms, {0x55}}, {40ms, {0x55, 0x55, 0x0A, 0x00, 0x01, 0x00}}});
    ByteArray reply;
    EXPECT_FALSE(ReceiveSerialFrame(TestLink(), reply, 400));
    EXPECT_EQ(reply.size(), 7u) << "the partial reply is kept";
    EXPECT_TRUE(gTimer1Elapsed);
    EXPECT_EQ(dumpComments(), (std::vector<std::string>{"Time over"}));
}

TEST_F(SerialLinkTest, BadFirstByteFailsAtOnce)
{
    // 0x12 starts neither a block frame nor an acknowledge. The second piece comes 300 ms later
    // and must not appear in the reply.
    peer.play({{20ms, {0x12}}, {300ms, {0xAA, 0xAA}}});
    ByteArray reply;
    EXPECT_FALSE(ReceiveSerialFrame(TestLink(), reply, 10000));
    EXPECT_FALSE(gTimer1Elapsed) << "ended by the bad start, not by the time-out";
    EXPECT_EQ(reply, (ByteArray{0x12}));
    EXPECT_EQ(dumpComments(), (std::vector<std::string>{"Failed"}));
}

TEST_F(SerialLinkTest, BadSecondByteFails)
{
    // 0xAA alone may still become a frame, so the receiver waits on. The 0x55 behind it fits
    // neither of the two starts and ends the wait.
    peer.play({{10ms, {0xAA}}, {30ms, {0x55}}});
    ByteArray reply;
    EXPECT_FALSE(ReceiveSerialFrame(TestLink(), reply, 10000));
    EXPECT_FALSE(gTimer1Elapsed);
    EXPECT_EQ(reply, (ByteArray{0xAA, 0x55}));
}

TEST_F(SerialLinkTest, FrameOfLength0x0100CompletesAt264Bytes)
{
    // The length word 00 01 is 0x0100, 256, and with the 8 other bytes the frame has 264. Reading
    // the low byte alone would give a length of 0 and a complete frame after 8 bytes.
    Bytes frame{0xAA, 0xAA, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01};
    for (int i = 0; i < 256; ++i)
        frame.push_back(static_cast<std::uint8_t>(i));
    ASSERT_EQ(frame.size(), 264u);
    std::atomic<bool> done{false};
    std::atomic<bool> doneBeforeLastByte{false};
    // The pieces have 3, 147, 113 and 1 bytes. The first cut falls inside the length word, so the
    // receiver must cope with a length it knows only by half. The long pause before the last byte
    // lets a wrong early return show.
    peer.play({{10ms, Bytes(frame.begin(), frame.begin() + 3)},
               {20ms, Bytes(frame.begin() + 3, frame.begin() + 150)},
               {20ms, Bytes(frame.begin() + 150, frame.end() - 1)},
               {150ms, Bytes(frame.end() - 1, frame.end())}},
              [&] { doneBeforeLastByte = done.load(); });
    ByteArray reply;
    EXPECT_TRUE(ReceiveSerialFrame(TestLink(), reply, 5000));
    done = true;
    // The hook refers to variables of this test, so its thread must end before they are read and
    // go out of scope.
    peer.join();
    EXPECT_FALSE(doneBeforeLastByte) << "263 bytes are not a frame of 264";
    EXPECT_EQ(reply, frame);
}

TEST_F(SerialLinkTest, NoReplyIsTimeOver)
{
    ByteArray reply;
    EXPECT_FALSE(ReceiveSerialFrame(TestLink(), reply, 100));
    EXPECT_TRUE(reply.empty());
    EXPECT_EQ(dumpComments(), (std::vector<std::string>{"Time over"}));
}

TEST_F(SerialLinkTest, CancelEndsWithoutLog)
{
    // The request is already set when the receive begins, so no real wait takes place. A cancel is
    // neither a failure nor a time-out and leaves no line in the dump.
    ProgramCancelRequest().request();
    ByteArray reply;
    EXPECT_FALSE(ReceiveSerialFrame(TestLink(), reply, 5000));
    EXPECT_TRUE(dumpComments().empty());
}

TEST_F(SerialLinkTest, SentFramesReachThePeerAndAreLogged)
{
    // A length of 1 gives 9 bytes in all. The last one, 0x01 at index 8, is the service code that
    // the dump names "Login".
    const Bytes frame{0xAA, 0xAA, 0x01, 0x00, 0x01, 0x00, 0x57, 0x01, 0x01};
    SendSerialFrame(TestLink(), frame);
    EXPECT_EQ(line.read(frame.size()), frame);
    EXPECT_EQ(dumpComments(), (std::vector<std::string>{"Login"}));
}

TEST_F(SerialLinkTest, DiscardDropsPendingInput)
{
    // Left in the buffer, the 1 would be a bad start and the receive below would fail. The
    // acknowledge is written after the discard has returned, or it would be dropped as well.
    line.write(Bytes{1, 2, 3});
    DiscardSerialInput(TestLink(), 50);
    line.write(Bytes{0x55, 0x55, 0x0A, 0x00, 0x02, 0x00});
    ByteArray reply;
    EXPECT_TRUE(ReceiveSerialFrame(TestLink(), reply, 2000));
    EXPECT_EQ(reply, (ByteArray{0x55, 0x55, 0x0A, 0x00, 0x02, 0x00}));
}

TEST_F(SerialLinkTest, OpenPortIsNeitherTestedNorReopened)
{
    // The number now leads to a missing device while the port stays open on the old one, so a new
    // test or a second opening would show a box.
    platform::setComPortPath(kRs232Port, "/nonexistent/tty"); // a test would fail now
    OpenInterface(TestLink());
    EXPECT_TRUE(window.boxes.empty());
    EXPECT_TRUE(ports.MSComm1().PortOpen());
    EXPECT_TRUE(gInterfaceReady);
}

using SerialPorts = test::FreshStateTest;

TEST_F(SerialPorts, MissingRs232PortWarnsAndStaysClosed)
{
    test::TestSerialPorts ports;
    test::RealTimeWindow window;
    platform::setComPortPath(9, "/nonexistent/tty");
    ports.MSComm1().setCommPort(9);
    gInterface = ifRs232;
    // Set beforehand, so that false afterwards proves that OpenInterface took the result of the
    // failed test.
    gInterfaceReady = true;
    OpenInterface(TestLink());
    EXPECT_EQ(window.boxes, (std::vector<std::string>{"Com Port Error: /nonexistent/tty: No such file or directory"}));
    EXPECT_FALSE(gInterfaceReady);
    EXPECT_FALSE(gRs232PortOpen);
    EXPECT_FALSE(ports.MSComm1().PortOpen());
    platform::clearComPortPaths();

    // Without QEL_COM60 the port is the system's own device of that number.
    ASSERT_EQ(std::getenv("QEL_COM60"), nullptr);
    // The system's devices count from 0, so port 60 is ttyS59. The expected message needs a
    // machine without that device.
    ports.MSComm1().setCommPort(60);
    window.boxes.clear();
    gInterfaceReady = true;
    OpenInterface(TestLink());
    EXPECT_EQ(window.boxes, (std::vector<std::string>{"Com Port Error: /dev/ttyS59: No such file or directory"}));
}

class UsbLinkTest : public test::FreshStateTest {
protected:
    void SetUp() override
    {
        // With ifUsb chosen, OpenInterface and the frame calls of these tests go to MSComm2
        // instead of MSComm1.
        gInterface = ifUsb;
        tree.addDevice(line->slavePath(), "GOX Z512 Controller", "usb-GOX_Z512_Controller_01-if00-port0", kUsbPort);
    }
    // Runs after the test body, when the ports object declared there is already destroyed.
    void TearDown() override { CloseAllInterfaces(TestLink()); }

    // Optional, so that a test can destroy the terminal in mid-run, as when an adapter is pulled.
    std::optional<testsupport::PseudoTerminal> line{std::in_place};
    test::UsbDeviceList tree;
};

TEST_F(UsbLinkTest, ControllerPortOpensAndCarriesFrames)
{
    test::TestSerialPorts ports;
    test::RealTimeWindow window;
    ports.MSComm2().setCommPort(kUsbPort);
    OpenInterface(TestLink());
    ASSERT_TRUE(gInterfaceReady);
    ASSERT_TRUE(gUsbPortOpen);
    const Bytes frame{0xAA, 0xAA, 0x01, 0x00, 0x01, 0x00, 0x58, 0x01, 0x02};
    SendSerialFrame(TestLink(), frame);
    EXPECT_EQ(line->read(frame.size()), frame);
    // The reply waits in the terminal before the receive starts, so this test needs no peer
    // thread.
    line->write(Bytes{0x55, 0x55, 0x0A, 0x00, 0x01, 0x00});
    ByteArray reply;
    EXPECT_TRUE(ReceiveSerialFrame(TestLink(), reply, 2000));
    CloseInterface(TestLink());
    EXPECT_FALSE(gUsbPortOpen);
    EXPECT_FALSE(ports.MSComm2().PortOpen());
}

TEST_F(UsbLinkTest, PortThatIsNoControllerInterfaceIsRefused)
{
    test::TestSerialPorts ports;
    test::RealTimeWindow window;
    platform::setComPortPath(6, line->slavePath()); // the same device, under a number the list does not give
    ports.MSComm2().setCommPort(6);
    gInterfaceReady = true;
    OpenInterface(TestLink());
    // The device exists, so the message says what it is not, where a missing one gives "no such
    // device".
    EXPECT_EQ(window.boxes,
              (std::vector<std::string>{"Com Port Error: " + line->slavePath() + ": not a USB virtual COM port"}));
    EXPECT_FALSE(gInterfaceReady);
    EXPECT_FALSE(gUsbPortOpen);
}

TEST_F(UsbLinkTest, CtsChangeAfterUnplugClosesThePortForTheNextOpen)
{
    test::TestSerialPorts ports;
    test::FakeMainWindow window;
    ports.MSComm2().setCommPort(kUsbPort);
    OpenInterface(TestLink());
    ASSERT_TRUE(gUsbPortOpen);

    OnUsbCommEvent(ProgramSerialPorts(), InstalledFeedback(), platform::comEvDSR); // other events are ignored
    EXPECT_TRUE(gUsbPortOpen);

    // Takes the device out of the list alone. The terminal stays, so its path still exists and the
    // check fails on the kind of port.
    tree.removeDevice("usb-GOX_Z512_Controller_01-if00-port0");
    // The window has a clock of its own, and the 3 s are measured on it.
    const std::uint32_t before = window.manualClock.nowMs();
    OnUsbCommEvent(ProgramSerialPorts(), InstalledFeedback(), platform::comEvCTS);
    EXPECT_GE(window.manualClock.nowMs() - before, 3000u) << "the adapter is given 3 s to settle";
    EXPECT_FALSE(gInterfaceReady);
    EXPECT_FALSE(gUsbPortOpen);
    EXPECT_FALSE(ports.MSComm2().PortOpen());
    ASSERT_EQ(window.boxes.size(), 1u);
    EXPECT_EQ(window.boxes[0].text, "Com Port Error: " + line->slavePath() + ": not a USB virtual COM port");

    // Plugged in again: the next request opens the port anew.
    tree.addDevice(line->slavePath(), "GOX Z512 Controller", "usb-GOX_Z512_Controller_01-if00-port0", kUsbPort);
    OpenInterface(TestLink());
    EXPECT_TRUE(gInterfaceReady);
    EXPECT_TRUE(gUsbPortOpen);
    EXPECT_TRUE(ports.MSComm2().PortOpen());
}

// Pulled while a receive waits: the port reads an error, which takes the path of a CTS change, so the
// receive ends, "Com Port Error" comes and the port is closed for the next request to open anew.
TEST_F(UsbLinkTest, APulledAdapterIsNoticedByItsOpenPort)
{
    test::TestSerialPorts ports;
    test::FakeMainWindow window;
    ports.MSComm2().setCommPort(kUsbPort);
    // Here the port itself raises the event. The test before calls OnUsbCommEvent by hand, which
    // does not show that an open port notices the loss.
    ports.MSComm2().setOnComm([&ports](int commEvent) { OnUsbCommEvent(&ports, InstalledFeedback(), commEvent); });
    OpenInterface(TestLink());
    ASSERT_TRUE(gUsbPortOpen);

    tree.removeDevice("usb-GOX_Z512_Controller_01-if00-port0");
    // Kept before the reset, because the path is needed for the expected message and the optional
    // is empty afterwards.
    const std::string pulled = line->slavePath();
    // Destroying the terminal removes the device path too, so the check ends with "no such device"
    // instead of the message about the kind of port.
    line.reset();
    ByteArray reply;
    EXPECT_FALSE(ReceiveSerialFrame(TestLink(), reply, 2000));
    EXPECT_FALSE(gInterfaceReady);
    EXPECT_FALSE(gUsbPortOpen);
    EXPECT_FALSE(ports.MSComm2().PortOpen());
    // One box in all: the pull is reported once, although the receive was still waiting when it
    // happened.
    ASSERT_EQ(window.boxes.size(), 1u);
    EXPECT_EQ(window.boxes[0].text, "Com Port Error: " + pulled + ": no such device");
}

} // namespace
} // namespace plclink
