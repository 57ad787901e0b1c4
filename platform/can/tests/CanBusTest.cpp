/*
 * Checks CanBus from the outside, with real hubs and two clients where frames must cross. Most
 * tests use a hub inside this process; the one about a lost bus runs its hub in a child program,
 * which it can kill and start again. The client allowed to host opens first, because an open
 * without that permission fails when no hub is there. Short waits that must end in Empty show that
 * no extra frame arrived, while Lost stands for a bus that is closed or gone.
 */
#include "platform/can/testing/CanTestSupport.h"

#include <gtest/gtest.h>

#include <QTcpServer>

using cantest::virtualBus;
using platform::can::BusOptions;
using platform::can::CanBus;
using platform::can::CanFrame;

namespace {

TEST(CanBus, FramesCrossTheBusByteForByte)
{
    const quint16 port = cantest::processHubPort();
    CanBus host;
    ASSERT_TRUE(host.open(cantest::busName(port), virtualBus(true)));
    CanBus peer;
    ASSERT_TRUE(peer.open(cantest::busName(port), virtualBus(false)));
    EXPECT_TRUE(peer.isConnected());

    // One of each kind: a partly filled frame, the highest 11-bit identifier without data, an
    // extended identifier with all 8 bytes, and a remote request.
    const CanFrame frames[] = {
        {0x05A, false, false, 6, {0x64, 0x00, 0x01, 0x02, 0x03, 0x04}},
        {0x7FF, false, false, 0, {}},
        {0x1ABCDEF0, true, false, 8, {1, 2, 3, 4, 5, 6, 7, 8}},
        {0x123, false, true, 0, {}},
    };
    for (const CanFrame& f : frames)
        ASSERT_TRUE(peer.send(f));
    // All four were sent before the first is read, so this checks their order as well as their
    // content.
    for (const CanFrame& f : frames) {
        CanFrame got;
        ASSERT_TRUE(cantest::receiveWithin(host, got));
        EXPECT_EQ(got, f);
    }
    // The other way, and a frame is never echoed to its sender.
    ASSERT_TRUE(host.send(frames[0]));
    CanFrame got;
    ASSERT_TRUE(cantest::receiveWithin(peer, got));
    EXPECT_EQ(got, frames[0]);
    // Had the hub echoed frames[0], it would be waiting here in the host's own queue.
    EXPECT_EQ(host.receive(got, std::chrono::milliseconds(50)), CanBus::Receive::Empty);
}

// A hub hosted in the process hands its own clients their frames directly: a closed client must
// drop out of that, and a reopened one must hear each frame once.
TEST(CanBus, APeerOfTheProcesssHubHearsNothingWhileClosedAndEachFrameOnceWhenReopened)
{
    const quint16 port = cantest::processHubPort();
    CanBus host;
    ASSERT_TRUE(host.open(cantest::busName(port), virtualBus(true)));
    CanBus peer;
    ASSERT_TRUE(peer.open(cantest::busName(port), virtualBus(false)));
    peer.close();
    ASSERT_TRUE(host.send({0x101, false, false, 1, {1}}));
    CanFrame got;
    // Lost rather than Empty: a closed client must not look like a quiet bus.
    EXPECT_EQ(peer.receive(got, std::chrono::milliseconds(50)), CanBus::Receive::Lost);

    ASSERT_TRUE(peer.open(cantest::busName(port), virtualBus(false)));
    const CanFrame second{0x102, false, false, 1, {2}};
    ASSERT_TRUE(host.send(second));
    ASSERT_TRUE(cantest::receiveWithin(peer, got));
    EXPECT_EQ(got, second);
    // Together with the check above, this shows that 0x101, sent while the peer was closed, isn't
    // delivered late and that 0x102 doesn't come twice.
    EXPECT_EQ(peer.receive(got, std::chrono::milliseconds(50)), CanBus::Receive::Empty);
}

TEST(CanBus, InvalidFramesAreRefused)
{
    const quint16 port = cantest::processHubPort();
    CanBus host;
    ASSERT_TRUE(host.open(cantest::busName(port), virtualBus(true)));
    EXPECT_FALSE(host.send({0x800, false, false, 1, {}})) << "standard identifiers have 11 bits";
    // One byte more than the 8 a frame can hold.
    EXPECT_FALSE(host.send({0x1, false, false, 9, {}}));
    // Never opened, so both sending and receiving must fail without a bus behind them.
    CanBus closed;
    EXPECT_FALSE(closed.send({0x1, false, false, 1, {}}));
    CanFrame f;
    EXPECT_EQ(closed.receive(f, std::chrono::milliseconds(1)), CanBus::Receive::Lost);
}

TEST(CanBus, MissingHubIsAMissingBusUnlessThisProcessMayHostIt)
{
    CanBus bus;
    EXPECT_FALSE(bus.open(cantest::busName(cantest::freePort()), virtualBus(false)));
    EXPECT_FALSE(bus.isOpen());
    // An unknown plugin must make open return false just as a missing hub does.
    BusOptions unknown = virtualBus(false);
    unknown.plugin = "nosuchplugin";
    EXPECT_FALSE(bus.open("can0", unknown));
}

// A port merely found free could meanwhile become another program's hub; one hosted at once cannot.
TEST(CanBus, AHubOnAPortTheSystemPicksIsHeldFromTheStart)
{
    const quint16 port = CanBus::hostVirtualHubOnFreePort();
    ASSERT_NE(port, 0);
    EXPECT_NE(CanBus::hostVirtualHubOnFreePort(), port) << "each call a hub of its own";
    QTcpServer other;
    // Listening fails only because the hub already holds the port.
    EXPECT_FALSE(other.listen(QHostAddress::LocalHost, port));
    CanBus a;
    CanBus b;
    // Neither client may host, so both opens depend on the hub made above.
    ASSERT_TRUE(a.open(cantest::busName(port), virtualBus(false)));
    ASSERT_TRUE(b.open(cantest::busName(port), virtualBus(false)));
    ASSERT_TRUE(a.send({0x42, false, false, 1, {9}}));
    CanFrame f;
    ASSERT_TRUE(cantest::receiveWithin(b, f));
    EXPECT_EQ(f.id, 0x42u);
}

TEST(CanBus, LostBusReportsLostThenComesBackByItself)
{
    const quint16 port = cantest::freePort();
    // A hub in its own process can be killed without taking this test's clients down with it.
    cantest::HubProcess hub(port);
    ASSERT_TRUE(hub.start());
    CanBus a;
    ASSERT_TRUE(a.open(cantest::busName(port), virtualBus(false)));

    hub.kill();
    // The client notices the loss some time after the kill, so the checks below must wait for it.
    ASSERT_TRUE(cantest::waitFor([&] { return !a.isConnected(); }));
    CanFrame f;
    EXPECT_EQ(a.receive(f, std::chrono::milliseconds(5)), CanBus::Receive::Lost);
    EXPECT_FALSE(a.send({0x1, false, false, 1, {}}));

    // Same port as before, and a isn't opened again: its connection has to return on its own.
    ASSERT_TRUE(hub.start());
    // Must come before b sends, or the frame could pass while a is still away.
    ASSERT_TRUE(cantest::waitFor([&] { return a.isConnected(); }));
    CanBus b;
    ASSERT_TRUE(b.open(cantest::busName(port), virtualBus(false)));
    ASSERT_TRUE(b.send({0x42, false, false, 2, {7, 8}}));
    ASSERT_TRUE(cantest::receiveWithin(a, f));
    EXPECT_EQ(f.id, 0x42u);
}

} // namespace
