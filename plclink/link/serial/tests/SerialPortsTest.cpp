/*
 * Checks the RS232 link against a pseudo-terminal, with port objects standing where a window would
 * be. The fixture maps COM port 3 to the terminal's slave path, so bytes the link sends come out
 * at line and bytes written there reach the port. Both tests share the registration read through
 * ProgramSerialPorts, which must not outlive the object it names.
 */
#include "platform/comm/CommControl.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/context/SerialPorts.h"
#include "plclink/link/serial/SerialLink.h"
#include "plclink/testing/FreshStateTest.h"
#include "plclink/testing/TestLink.h"
#include "plclink/testing/TestSerialPorts.h"
#include "testsupport/PseudoTerminal.h"

#include <gtest/gtest.h>

namespace plclink {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kPort = 3;

// No window anywhere: the link works on the ports it was handed, and only while they live.
class SerialPortsTest : public test::FreshStateTest {
protected:
    SerialPortsTest() { platform::setComPortPath(kPort, line.slavePath()); }
    ~SerialPortsTest() override
    {
        // Runs even when a failed ASSERT leaves the test body early. The port is closed while the
        // path mapping still exists and before line is destroyed.
        CloseRs232Port(ProgramSerialPorts());
        platform::clearComPortPaths();
    }

    testsupport::PseudoTerminal line;
};

TEST_F(SerialPortsTest, TheLinkSendsAndReadsOnTheHandedPortsWithoutAWindow)
{
    const Bytes frame{0xAA, 0xAA, 0x01, 0x00, 0x01, 0x00, 0x58, 0x01, 0x01};
    {
        test::TestSerialPorts ports;
        ASSERT_EQ(ProgramSerialPorts(), &ports);
        ports.MSComm1().setCommPort(kPort);
        gInterface = ifRs232;
        OpenRs232Port(ProgramSerialPorts(), InstalledFeedback(), false);
        ASSERT_TRUE(gRs232PortOpen);
        ASSERT_TRUE(ports.MSComm1().PortOpen()) << ports.MSComm1().lastError();

        SendSerialFrame(TestLink(), frame);
        EXPECT_EQ(line.read(frame.size()), frame);
        const Bytes answer{0x55, 0x55, 0x0A, 0x00, 0x00, 0x00};
        line.write(answer);
        // The bytes arrive at the port some time after write returns, so all six must be buffered
        // before the read takes them.
        ASSERT_TRUE(testsupport::waitUntil([&] { return ports.MSComm1().InBufferCount() >= int(answer.size()); }));
        EXPECT_EQ(ReadSerialInput(TestLink()), answer);
        CloseRs232Port(ProgramSerialPorts());
    }
    EXPECT_EQ(ProgramSerialPorts(), nullptr) << "ports that are gone are no longer the link's";
    OpenRs232Port(ProgramSerialPorts(), InstalledFeedback(), false);
    EXPECT_FALSE(gRs232PortOpen) << "without ports the link opens nothing";
    SendSerialFrame(TestLink(), frame);
    EXPECT_TRUE(line.read(1, 100).empty());
}

TEST_F(SerialPortsTest, PortsThatGoLeaveTheLinksOwnInPlace)
{
    SerialPorts program;
    UseSerialPorts(&program);
    {
        // Creating and destroying a second object must leave the registration of program alone.
        SerialPorts other;
    }
    EXPECT_EQ(ProgramSerialPorts(), &program);
    UseSerialPorts(nullptr);
}

} // namespace
} // namespace plclink
