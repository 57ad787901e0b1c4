// The virtual bus of this layer against Qt's virtualcan plugin: each hub serves the other's
// clients, so programs on either share one bus.
#include "platform/can/VirtualBusText.h"
#include "platform/can/testing/CanTestSupport.h"

#include <gtest/gtest.h>

#include <QCanBus>
#include <QCanBusDevice>
#include <QCanBusFrame>
#include <QTcpSocket>

#include <memory>
#include <vector>

using cantest::virtualBus;
using platform::can::CanBus;
using platform::can::CanFrame;

namespace {

// A device of Qt's plugin, living on this thread.
std::unique_ptr<QCanBusDevice> qtDevice(const std::string& busName)
{
    std::unique_ptr<QCanBusDevice> device(
        QCanBus::instance()->createDevice(QStringLiteral("virtualcan"), QString::fromStdString(busName)));
    if (!device || !device->connectDevice())
        return nullptr;
    if (!cantest::waitFor([&] { return device->state() == QCanBusDevice::ConnectedState; }))
        return nullptr;
    return device;
}

constexpr quint32 kProbeId = 0x7F0;

// Both ends hear each other once the hub has read both connect lines; probes go both ways
// until they do.
bool joined(QCanBusDevice& qt, CanBus& ours)
{
    bool oursHears = false;
    bool qtHears = false;
    return cantest::waitFor([&] {
        CanFrame got;
        if (!oursHears) {
            qt.writeFrame(QCanBusFrame(kProbeId, QByteArray()));
            oursHears = ours.receive(got, std::chrono::milliseconds(1)) == CanBus::Receive::Frame;
        }
        if (!qtHears) {
            ours.send({kProbeId, false, false, 0, {}});
            qtHears = qt.framesAvailable() > 0;
        }
        return oursHears && qtHears;
    });
}

bool oursReceives(CanBus& ours, CanFrame& frame)
{
    return cantest::waitFor([&] {
        return ours.receive(frame, std::chrono::milliseconds(1)) == CanBus::Receive::Frame && frame.id != kProbeId;
    });
}

bool qtReceives(QCanBusDevice& device, QCanBusFrame& frame)
{
    return cantest::waitFor([&] {
        while (device.framesAvailable() > 0)
            if ((frame = device.readFrame()).frameId() != kProbeId)
                return true;
        return false;
    });
}

// Frames both ways between a device of Qt's plugin and a bus of this layer.
void exchange(QCanBusDevice& qt, CanBus& ours)
{
    ASSERT_TRUE(joined(qt, ours));
    QCanBusFrame extended(0x1ABCDEF0, QByteArray::fromHex("0102030405060708"));
    extended.setExtendedFrameFormat(true);
    ASSERT_TRUE(qt.writeFrame(extended));
    QCanBusFrame remote(0x123, QByteArray());
    remote.setFrameType(QCanBusFrame::RemoteRequestFrame);
    ASSERT_TRUE(qt.writeFrame(remote));
    CanFrame got;
    ASSERT_TRUE(oursReceives(ours, got));
    EXPECT_EQ(got, (CanFrame{0x1ABCDEF0, true, false, 8, {1, 2, 3, 4, 5, 6, 7, 8}}));
    ASSERT_TRUE(oursReceives(ours, got));
    EXPECT_EQ(got, (CanFrame{0x123, false, true, 0, {}}));

    ASSERT_TRUE(ours.send({0x05A, false, false, 6, {0x64, 0x00, 0xAB, 0xCD, 0xEF, 0x10}}));
    QCanBusFrame frame;
    ASSERT_TRUE(qtReceives(qt, frame));
    EXPECT_EQ(frame.frameId(), 0x05Au);
    EXPECT_FALSE(frame.hasExtendedFrameFormat());
    EXPECT_EQ(frame.payload(), QByteArray::fromHex("6400abcdef10"));
}

TEST(VirtualBusInterop, QtPluginClientsShareTheHubOfThisLayer)
{
    const quint16 port = cantest::freePort();
    CanBus hub;
    ASSERT_TRUE(hub.open(cantest::busName(port), virtualBus(true)));
    const auto qt = qtDevice(cantest::busName(port));
    ASSERT_TRUE(qt);
    exchange(*qt, hub);
}

TEST(VirtualBusInterop, ThisLayerJoinsTheHubOfQtsPlugin)
{
    // A process hosts at most one hub of Qt's plugin; this test's port is its only one.
    const quint16 port = cantest::freePort();
    const auto qt = qtDevice(cantest::busName(port, 1));
    ASSERT_TRUE(qt);
    CanBus ours;
    ASSERT_TRUE(ours.open(cantest::busName(port, 1), virtualBus(false)));
    exchange(*qt, ours);
}

TEST(VirtualBusHub, KeepsChannelsApartAndSurvivesLinesThatAreNoFrames)
{
    const quint16 port = cantest::freePort();
    CanBus can0;
    ASSERT_TRUE(can0.open(cantest::busName(port, 0), virtualBus(true)));
    CanBus can1;
    ASSERT_TRUE(can1.open(cantest::busName(port, 1), virtualBus(false)));

    QTcpSocket raw;
    raw.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(raw.waitForConnected(3000));
    raw.write("connect:can0\n"
              "can0:noframe\n"
              "can0:1:2:3\n"
              "no colon at all\n"
              "can0:" +
              QByteArray(10000, 'x') +
              "\n"
              "\n"
              "can0:5##01\r\n"
              "can1:6##02\n"
              "can0:7#X#0304"); // no line feed yet
    ASSERT_TRUE(raw.waitForBytesWritten(3000));
    CanFrame got;
    ASSERT_TRUE(cantest::receiveWithin(can0, got));
    EXPECT_EQ(got, (CanFrame{0x5, false, false, 1, {1}})) << "the lines that are no frames reach a client as nothing";
    ASSERT_TRUE(cantest::receiveWithin(can1, got));
    EXPECT_EQ(got, (CanFrame{0x6, false, false, 1, {2}}));
    raw.write("\n");
    ASSERT_TRUE(raw.waitForBytesWritten(3000));
    ASSERT_TRUE(cantest::receiveWithin(can0, got));
    EXPECT_EQ(got, (CanFrame{0x7, true, false, 2, {3, 4}})) << "a line is forwarded once it is whole";

    // The raw client hears can0 only, and not its own frames.
    ASSERT_TRUE(can1.send({0x8, false, false, 0, {}}));
    ASSERT_TRUE(can0.send({0x9, false, false, 1, {0xAB}}));
    ASSERT_TRUE(cantest::waitFor([&] { return raw.canReadLine() || (raw.waitForReadyRead(10) && raw.canReadLine()); }));
    EXPECT_EQ(raw.readLine(), "9##ab\n");
    EXPECT_EQ(can0.receive(got, std::chrono::milliseconds(20)), CanBus::Receive::Empty);
    EXPECT_EQ(can1.receive(got, std::chrono::milliseconds(20)), CanBus::Receive::Empty);
}

// The process's own clients hand their frames to its hub from the sending thread: a burst more
// than a socket takes at once still reaches a client of another process whole and in order, as
// it reaches a client of this process.
TEST(VirtualBusHub, ABurstOfAnInProcessSenderReachesSocketAndInProcessClientsInOrder)
{
    const quint16 port = cantest::freePort();
    CanBus sender;
    ASSERT_TRUE(sender.open(cantest::busName(port), virtualBus(true)));
    CanBus peer;
    ASSERT_TRUE(peer.open(cantest::busName(port), virtualBus(false)));
    QTcpSocket raw;
    raw.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(raw.waitForConnected(3000));
    raw.write("connect:can0\nping:\n");
    ASSERT_TRUE(cantest::waitFor([&] { return raw.canReadLine() || (raw.waitForReadyRead(10) && raw.canReadLine()); }));
    ASSERT_EQ(raw.readLine(), "pong:\n");

    constexpr std::uint32_t kFrames = 100000;
    constexpr std::uint32_t kBatch = 250;
    const auto frameNumber = [](std::uint32_t n) {
        return CanFrame{
            n & 0x7FF,
            false,
            false,
            3,
            {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n >> 16)}};
    };
    std::vector<CanFrame> batch;
    for (std::uint32_t n = 0; n < kFrames; n += kBatch) {
        batch.clear();
        for (std::uint32_t i = n; i < n + kBatch; ++i)
            batch.push_back(frameNumber(i));
        ASSERT_TRUE(sender.send(batch));
    }

    std::vector<CanFrame> heard;
    ASSERT_TRUE(cantest::waitFor([&] {
        peer.receiveMany(heard, kFrames, kFrames, std::chrono::milliseconds(10));
        return heard.size() >= kFrames;
    }));
    std::uint32_t rawHeard = 0;
    bool rawInOrder = true;
    ASSERT_TRUE(cantest::waitFor(
        [&] {
            raw.waitForReadyRead(10);
            for (; raw.canReadLine(); ++rawHeard) {
                const QByteArray line = raw.readLine().chopped(1);
                const auto frame = platform::can::virtualbus::parseForwardedLine(
                    std::string_view(line.data(), static_cast<std::size_t>(line.size())));
                rawInOrder = rawInOrder && frame == frameNumber(rawHeard);
            }
            return rawHeard >= kFrames;
        },
        30000));
    EXPECT_TRUE(rawInOrder);
    ASSERT_EQ(heard.size(), kFrames);
    for (std::uint32_t n = 0; n < kFrames; ++n)
        ASSERT_EQ(heard[n], frameNumber(n)) << "frame " << n;
    EXPECT_EQ(raw.bytesAvailable(), 0);
}

} // namespace
