/*
 * Runs CommControl over a pseudo-terminal whose other end the test holds, so bytes, losses and
 * line settings can be checked from outside the control. Port numbers reach the terminal through
 * the path table, which the whole process shares: a test sets the path before opening and the
 * table is cleared afterwards. Received bytes arrive in their own time and are waited for, not
 * read at once. Rates and flags are read back through a second descriptor on the same line.
 */
#include "platform/comm/CommControl.h"
#include "platform/comm/tests/LineRate.h"
#include "testsupport/PseudoTerminal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <termios.h>
#include <unistd.h>
#include <vector>

using platform::CommControl;
using testsupport::PseudoTerminal;
using testsupport::waitUntil;

namespace {

// Each test gets a new terminal, made before SetUp runs, so its path is known when port 3 is
// mapped.
class CommControlTest : public ::testing::Test {
protected:
    void SetUp() override { platform::setComPortPath(3, pty.slavePath()); }
    void TearDown() override { platform::clearComPortPaths(); }

    PseudoTerminal pty;
};

TEST_F(CommControlTest, BytesTravelBothWaysOverThePseudoTerminal)
{
    CommControl port;
    ASSERT_TRUE(port.setCommPort(3));
    ASSERT_TRUE(port.setPortOpen(true)) << port.lastError();

    // A line left in text mode would change these bytes: output processing can turn 0A into 0D 0A,
    // for instance. Equality therefore shows that the line is raw.
    const std::vector<std::uint8_t> request{0xAA, 0xAA, 0x00, 0x0D, 0x0A, 0xFF};
    ASSERT_TRUE(port.Output(request));
    EXPECT_EQ(pty.read(request.size()), request);

    // With line-wise input the count would stop at 3, since the bytes after 0A would be held back
    // until another line end.
    pty.write(std::vector<std::uint8_t>{0x55, 0x55, 0x0A, 0x00, 0x01, 0x00});
    ASSERT_TRUE(waitUntil([&] { return port.InBufferCount() == 6; }));
    EXPECT_EQ(port.Input(), (std::vector<std::uint8_t>{0x55, 0x55, 0x0A, 0x00, 0x01, 0x00}));
    EXPECT_EQ(port.InBufferCount(), 0);
    EXPECT_TRUE(port.Input().empty());
}

TEST_F(CommControlTest, ModemLinesAndHandshakeThatAPseudoTerminalRefusesAreTolerated)
{
    CommControl port;
    port.setCommPort(3);
    port.setHandshaking(platform::comRTS);
    port.setRTSEnable(true);
    port.setDTREnable(true);
    ASSERT_TRUE(port.setPortOpen(true)) << port.lastError();
    port.setRTSEnable(false);
    port.setDTREnable(false);
    EXPECT_TRUE(port.PortOpen());
    EXPECT_EQ(port.OutBufferCount(), 0);
}

// A pulled adapter reads as an error for ever; it is reported once, on the path of a CTS change.
TEST(CommControlLostDevice, TheOtherSideClosingRaisesOneCtsEvent)
{
    // Held in an optional so that the terminal can be destroyed in the middle of the test while
    // the port stays open.
    std::optional<PseudoTerminal> line(std::in_place);
    platform::setComPortPath(3, line->slavePath());
    CommControl port;
    std::vector<int> events;
    port.setOnComm([&](int event) { events.push_back(event); });
    port.setCommPort(3);
    ASSERT_TRUE(port.setPortOpen(true)) << port.lastError();
    EXPECT_EQ(port.InBufferCount(), 0);
    EXPECT_TRUE(events.empty());

    line.reset();
    // No event loop runs between the loss and this call, so the call itself has to notice it. The
    // Input() after it meets the same dead line and must not raise a second event.
    EXPECT_EQ(port.InBufferCount(), 0);
    EXPECT_TRUE(port.Input().empty());
    EXPECT_EQ(events, (std::vector<int>{platform::comEvCTS}));
    EXPECT_EQ(port.CommEvent(), platform::comEvCTS);

    // Opened again on a device that is there, the port reports a loss anew.
    line.emplace();
    // The new terminal may have another path. The port number was set long before, so the path has
    // to be looked up at opening for this to work.
    platform::setComPortPath(3, line->slavePath());
    port.setPortOpen(false);
    ASSERT_TRUE(port.setPortOpen(true)) << port.lastError();
    line->write(std::vector<std::uint8_t>{0x55});
    ASSERT_TRUE(waitUntil([&] { return port.InBufferCount() == 1; }));
    // This time Input() is the first call to meet the loss, which shows that either way of reading
    // reports it.
    line.reset();
    port.Input();
    EXPECT_EQ(events, (std::vector<int>{platform::comEvCTS, platform::comEvCTS}));
    platform::clearComPortPaths();
}

TEST_F(CommControlTest, OpeningFailsForAMissingDeviceAndForAPortInUse)
{
    platform::setComPortPath(9, "/nonexistent/ttyS8");
    CommControl missing;
    missing.setCommPort(9);
    EXPECT_FALSE(missing.setPortOpen(true));
    EXPECT_FALSE(missing.PortOpen());
    EXPECT_NE(missing.lastError().find("/nonexistent/ttyS8"), std::string::npos);

    // Both controls name the same device; the second gets it only after the first has closed,
    // without being set up again.
    CommControl first;
    CommControl second;
    first.setCommPort(3);
    second.setCommPort(3);
    ASSERT_TRUE(first.setPortOpen(true));
    EXPECT_FALSE(second.setPortOpen(true));
    EXPECT_NE(second.lastError().find("in use"), std::string::npos);
    first.setPortOpen(false);
    EXPECT_TRUE(second.setPortOpen(true)) << second.lastError();
}

TEST_F(CommControlTest, ClosedPortHasNoBuffersAndRefusesOutput)
{
    CommControl port;
    EXPECT_FALSE(port.PortOpen());
    EXPECT_EQ(port.InBufferCount(), 0);
    EXPECT_FALSE(port.Output(std::vector<std::uint8_t>{1}));
    EXPECT_EQ(port.OutBufferCount(), 0);
    // Closing a port that was never opened still counts as success.
    EXPECT_TRUE(port.setPortOpen(false));
}

TEST_F(CommControlTest, PortNumberCannotChangeWhileOpen)
{
    CommControl port;
    port.setCommPort(3);
    ASSERT_TRUE(port.setPortOpen(true));
    EXPECT_FALSE(port.setCommPort(4));
    EXPECT_EQ(port.CommPort(), 3);
    port.setPortOpen(false);
    EXPECT_TRUE(port.setCommPort(4));
    // The port is closed here, so it is the number below 1 that is refused.
    EXPECT_FALSE(port.setCommPort(0));
}

TEST_F(CommControlTest, SettingsReachTheLineAndChangeWhileOpen)
{
    CommControl port;
    port.setCommPort(3);
    ASSERT_TRUE(port.setPortOpen(true));
    // Terminal settings belong to the line and not to a descriptor, so a second opening sees what
    // the control has set. O_NOCTTY keeps the terminal from becoming the test process's
    // controlling one.
    auto lineSettings = [&] {
        const int fd = ::open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        termios tio{};
        tcgetattr(fd, &tio);
        ::close(fd);
        return tio;
    };
    termios tio = lineSettings();
    EXPECT_EQ(cfgetospeed(&tio), B57600);
    EXPECT_EQ(tio.c_cflag & CSIZE, tcflag_t(CS8));
    // These are the defaults: no parity, one stop bit (CSTOPB clear) and no handshake, as
    // Handshaking() starts at comNone.
    EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), tcflag_t(0));

    ASSERT_TRUE(port.setSettings("9600,E,7,2"));
    port.setHandshaking(platform::comRTS);
    tio = lineSettings();
    // A pseudo-terminal keeps 8 data bits without parity whatever it is asked; the rest it takes.
    EXPECT_EQ(cfgetospeed(&tio), B9600);
    // CSTOPB comes from the "2" in the settings text and CRTSCTS from comRTS, both applied to a
    // port that was already open.
    EXPECT_EQ(tio.c_cflag & (CSTOPB | CRTSCTS), tcflag_t(CSTOPB | CRTSCTS));

    // A rate without a B constant still reaches the line, and a standard one replaces it again.
    ASSERT_TRUE(port.setSettings("28800,N,8,1"));
    // cfgetospeed gives B constants, and 28800 has none, so the rate is read as a number. The
    // descriptor stays open over both settings.
    const int fd = ::open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    EXPECT_EQ(commtest::lineRate(fd), 28800u);
    ASSERT_TRUE(port.setSettings("57600,N,8,1"));
    EXPECT_EQ(commtest::lineRate(fd), 57600u);
    ::close(fd);
}

TEST_F(CommControlTest, OutputTheLineCannotTakeWaitsInTheOutputBuffer)
{
    CommControl port;
    port.setCommPort(3);
    ASSERT_TRUE(port.setPortOpen(true));
    // Far more than a pseudo-terminal buffers while nobody reads the other end, so Output()
    // accepts the block but a part must stay queued.
    const std::vector<std::uint8_t> block(200000, 0x5A);
    ASSERT_TRUE(port.Output(block));
    EXPECT_GT(port.OutBufferCount(), 0);

    std::size_t received = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            std::vector<std::uint8_t> chunk = pty.read(65536, 5);
            received += chunk.size();
            port.OutBufferCount();
            // The wait also ends on a surplus; the exact comparison after it would then catch
            // bytes sent twice.
            return received >= block.size();
        },
        10000));
    EXPECT_EQ(received, block.size());
    EXPECT_EQ(port.OutBufferCount(), 0);
}

TEST(CommSettings, SettingsTextIsCheckedAndKeptAsGiven)
{
    struct Case {
        const char* text;
        bool accepted;
    };
    // Refused are rates of 0, below 0 or too high, an unknown parity letter, 9 data bits, 3 stop
    // bits, a missing field and a rate that is no number.
    const Case cases[] = {
        {"57600,n,8,1", true},    {"9600,N,8,1", true},   {"115200,e,7,2", true},
        {"19200,O,8,1.5", true},  {"38400,m,8,1", true},  {"4800,s,8,1", true},
        {"28800,n,8,1", true},    {"0,n,8,1", false},     {"-9600,n,8,1", false},
        {"9999999,n,8,1", false}, {"57600,x,8,1", false}, {"57600,n,9,1", false},
        {"57600,n,8,3", false},   {"57600,n,8", false},   {"", false},
        {"fast,n,8,1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A new control for each case, so a refused text must leave the initial settings and not
        // those of the case before. An accepted one keeps its letter case: "9600,N,8,1" does not
        // become "n".
        CommControl port;
        EXPECT_EQ(port.setSettings(c.text), c.accepted);
        EXPECT_EQ(port.Settings(), c.accepted ? std::string(c.text) : std::string("57600,n,8,1"));
    }
}

TEST(CommPortPaths, ExplicitSettingWinsOverEnvironmentWhichWinsOverTheDefault)
{
    // Starts from an empty table, whatever ran before; the environment variable set below is
    // shared by the process too and is removed at the end.
    platform::clearComPortPaths();
    EXPECT_EQ(platform::comPortPath(1), "/dev/ttyS0");
    setenv("QEL_COM5", "/dev/pts/77", 1);
    EXPECT_EQ(platform::comPortPath(5), "/dev/pts/77");
    platform::setComPortPath(5, "/tmp/port5");
    EXPECT_EQ(platform::comPortPath(5), "/tmp/port5");
    unsetenv("QEL_COM5");
    platform::clearComPortPaths();
}

} // namespace
