// The virtual bus of this layer against Qt's virtualcan plugin: each hub serves the other's
// clients, so programs on either share one bus; what one may send that the other's buses do not
// take (CAN FD frames, lines that are no frames, more than a reader takes) is left aside and told.
#include "platform/can/VirtualBusText.h"
#include "platform/can/testing/CanTestSupport.h"

#include <gtest/gtest.h>

#include <QCanBus>
#include <QCanBusDevice>
#include <QCanBusFrame>
#include <QRegularExpression>
#include <QTcpSocket>

#include <map>
#include <memory>
#include <string>
#include <vector>

using cantest::virtualBus;
using platform::can::CanBus;
using platform::can::CanFrame;

namespace {

// A device of Qt's plugin, living on this thread; it may send CAN FD frames.
std::unique_ptr<QCanBusDevice> qtDevice(const std::string& busName)
{
    std::unique_ptr<QCanBusDevice> device(
        QCanBus::instance()->createDevice(QStringLiteral("virtualcan"), QString::fromStdString(busName)));
    if (device)
        device->setConfigurationParameter(QCanBusDevice::CanFdKey, true);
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

// CAN FD frames of Qt's plugin, of 8 bytes (a write to a device of the machine if it were taken as
// a classic frame) and of 64 with the bit rate switched.
void sendCanFdFrames(QCanBusDevice& qt)
{
    QCanBusFrame eightBytes(0x400, QByteArray::fromHex("6400010000000000"));
    eightBytes.setFlexibleDataRateFormat(true);
    QCanBusFrame longest(0x401, QByteArray(64, '\x11'));
    longest.setFlexibleDataRateFormat(true);
    longest.setBitrateSwitch(true);
    ASSERT_TRUE(qt.writeFrame(eightBytes));
    ASSERT_TRUE(qt.writeFrame(longest));
}

// Frames both ways between a device of Qt's plugin and a bus of this layer; the bus leaves the
// CAN FD frames aside and counts them.
void exchange(QCanBusDevice& qt, CanBus& ours)
{
    ASSERT_TRUE(joined(qt, ours));
    sendCanFdFrames(qt);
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
    EXPECT_EQ(ours.flexibleDataFramesLeftAside(), 2u) << "the CAN FD frames came before the classic ones";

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

TEST(VirtualBusInterop, HostNamesResolve)
{
    const quint16 port = cantest::freePort();
    const std::string byName = "tcp://localhost:" + std::to_string(port) + "/can0";
    CanBus host;
    ASSERT_TRUE(host.open(byName, virtualBus(true)));
    CanBus joiner;
    ASSERT_TRUE(joiner.open(byName, virtualBus(false)));
    const auto qt = qtDevice(cantest::busName(port)); // 127.0.0.1: the same hub
    ASSERT_TRUE(qt);
    exchange(*qt, joiner);
}

// A client that speaks the hub's lines itself, as a faulty peer may.
class RawClient {
public:
    bool join(quint16 port)
    {
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        if (!m_socket.waitForConnected(3000))
            return false;
        write("connect:can0\nping:\n");
        return nextLine() == "pong:\n";
    }
    void write(const QByteArray& bytes)
    {
        m_socket.write(bytes);
        while (m_socket.bytesToWrite() > 0 && m_socket.waitForBytesWritten(10000)) {
        }
    }
    // The next line from the hub; empty when none comes within a few seconds.
    QByteArray nextLine()
    {
        cantest::waitFor(
            [&] { return m_socket.canReadLine() || (m_socket.waitForReadyRead(10) && m_socket.canReadLine()); });
        return m_socket.readLine();
    }
    // Reads up to that line; false when the lines end before it.
    bool skipTo(const QByteArray& line)
    {
        for (QByteArray next; !(next = nextLine()).isEmpty();)
            if (next == line)
                return true;
        return false;
    }
    quint16 port() const { return m_socket.localPort(); }

private:
    QTcpSocket m_socket;
};

constexpr quint32 kMarkId = 0x7F1;
const QByteArray kMarkLine = "2033##\n"; // as the hub forwards it

// Probes from the sender until the device of Qt's plugin hears them, then a mark after them, up to
// which the device's frames are taken.
bool qtHears(RawClient& sender, QCanBusDevice& qt)
{
    const bool heard = cantest::waitFor([&] {
        sender.write("can0:2032##\n");
        return cantest::waitFor([&] { return qt.framesAvailable() > 0; }, 20);
    });
    sender.write("can0:" + kMarkLine);
    QCanBusFrame frame;
    return heard && qtReceives(qt, frame) && cantest::waitFor([&] {
               while (frame.frameId() != kMarkId && qt.framesAvailable() > 0)
                   frame = qt.readFrame();
               return frame.frameId() == kMarkId;
           });
}

// The counts a hub's notices give for one kind of trouble, by the port of the client each names.
std::map<quint16, qint64> toldCounts(const QByteArray& output, const QString& trouble)
{
    const QRegularExpression notice(QStringLiteral("its client from port (\\d+):[^\\n]* (\\d+) ") + trouble);
    std::map<quint16, qint64> counts;
    for (auto it = notice.globalMatch(QString::fromUtf8(output)); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        counts[static_cast<quint16>(match.captured(1).toUInt())] += match.captured(2).toLongLong();
    }
    return counts;
}

// A hub of this layer in its own program, and a device of Qt's plugin on its bus.
class QtDeviceOnHubProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(hub.start());
        qt = qtDevice(cantest::busName(port));
        ASSERT_TRUE(qt);
    }

    const quint16 port = cantest::freePort();
    cantest::HubProcess hub{port};
    std::unique_ptr<QCanBusDevice> qt;
};

// A hub of this layer in its own program, its clients of Qt's plugin: bodies that are no frames go
// to nobody and are told, under the name of their client, on the program's standard error.
TEST_F(QtDeviceOnHubProgram, ForwardsOnlyFrameLinesAndTellsTheLinesThatAreNone)
{
    RawClient sender;
    ASSERT_TRUE(sender.join(port));
    RawClient listener;
    ASSERT_TRUE(listener.join(port));
    ASSERT_TRUE(qtHears(sender, *qt));
    ASSERT_TRUE(listener.skipTo(kMarkLine));

    sender.write("can0:hello\ncan0:1#2\ncan0:5##01\n");
    EXPECT_EQ(listener.nextLine(), "5##01\n");
    QCanBusFrame frame;
    ASSERT_TRUE(qtReceives(*qt, frame));
    EXPECT_EQ(frame.frameId(), 5u);
    EXPECT_EQ(frame.payload(), QByteArray::fromHex("01"));
    EXPECT_EQ(qt->state(), QCanBusDevice::ConnectedState);
    ASSERT_TRUE(cantest::waitFor([&] { return toldCounts(hub.output(), "lines from it").contains(sender.port()); }))
        << hub.output().constData();
    EXPECT_EQ(toldCounts(hub.output(), "lines from it"), (std::map<quint16, qint64>{{sender.port(), 2}}));
}

// A live reader of Qt's plugin that falls behind a flood: the hub keeps its bound, and every frame
// it drops for the reader is told, and only those.
TEST_F(QtDeviceOnHubProgram, TellsEveryFrameItDropsForAReaderThatFallsBehind)
{
    QCanBusDevice& reader = *qt;
    RawClient sender;
    ASSERT_TRUE(sender.join(port));
    ASSERT_TRUE(qtHears(sender, reader));

    // CAN FD frames have the longest lines. While the flood goes out this thread takes no events,
    // so the reader reads none of it: far more waits for it than the hub keeps.
    constexpr int kFrames = 200000;
    constexpr int kPerWrite = 1000;
    QByteArray lines;
    for (int i = 0; i < kPerWrite; ++i)
        lines += "can0:1#F#" + QByteArray(128, 'a') + "\n";
    for (int sent = 0; sent < kFrames; sent += kPerWrite)
        sender.write(lines);

    qint64 received = 0;
    qint64 dropped = 0;
    cantest::waitFor(
        [&] {
            received += reader.readAllFrames().size();
            const auto told = toldCounts(hub.output(), "frames for it dropped");
            dropped = told.empty() ? 0 : told.begin()->second;
            return told.size() == 1 && received + dropped >= kFrames;
        },
        15000);
    EXPECT_GT(dropped, 0) << hub.output().constData();
    EXPECT_EQ(received + dropped, kFrames);
    EXPECT_EQ(toldCounts(hub.output(), "frames for it dropped").size(), 1u) << "only the reader fell behind";
    EXPECT_FALSE(toldCounts(hub.output(), "frames for it dropped").contains(sender.port()));
    EXPECT_EQ(reader.state(), QCanBusDevice::ConnectedState);
}

// The program that hosts the hub has a bus of its own on it, which leaves the CAN FD frames aside
// and says so once.
TEST_F(QtDeviceOnHubProgram, ABusTellsOnceThatItLeavesCanFdFramesAside)
{
    RawClient listener;
    ASSERT_TRUE(listener.join(port));
    // A sender needs not join: its frames follow its connect line.
    sendCanFdFrames(*qt);
    sendCanFdFrames(*qt);
    ASSERT_TRUE(qt->writeFrame(QCanBusFrame(kMarkId, QByteArray())));
    // The hub handed every frame to its program's bus before it forwarded the mark.
    ASSERT_TRUE(listener.skipTo(kMarkLine));
    ASSERT_TRUE(cantest::waitFor([&] { return hub.output().contains("a CAN FD frame came (identifier 0x400)"); }))
        << hub.output().constData();
    EXPECT_EQ(hub.output().count("a CAN FD frame came"), 1) << hub.output().constData();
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
                const auto parsed = platform::can::virtualbus::parseFrameLine(
                    std::string_view(line.data(), static_cast<std::size_t>(line.size())));
                rawInOrder = rawInOrder && parsed && !parsed->flexibleData && parsed->frame == frameNumber(rawHeard);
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
