// The link cycle on a real loopback socket against a scripted server, with the request timer
// driven by a manual clock: the times below are the cycle's, not the wall clock's.
#include "monitor/core/link/LinkCycle.h"
#include "monitor/net/TcpLinkSocket.h"
#include "monitor/testing/LinkFakes.h"
#include "monitor/testing/TestApp.h"
#include "testsupport/TestPorts.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <memory>

namespace monitor {
namespace {

using test::controlRecord;
using test::DrivenRequestTimer;
using test::RecordingModel;
using test::waitFor;
using testsupport::freePort;

using Bytes = std::vector<std::uint8_t>;

// The data server's side, recording when (on the cycle's clock) things reached it.
class ScriptedPeer : public QObject {
public:
    explicit ScriptedPeer(const platform::Clock& clock) : m_clock(clock)
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting connections, so the loop
            // takes them until none is left; the newest one replaces and destroys the client
            // before it.
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                acceptedAt.push_back(m_clock.nowMs());
                m_client.reset(s);
                connect(s, &QTcpSocket::readyRead, this, [this, s] {
                    // Each readyRead is recorded as one block, which holds as long as a sent block
                    // arrives in one piece; settle() compares the number of these entries with the
                    // number of sends.
                    const QByteArray b = s->readAll();
                    blocks.emplace_back(m_clock.nowMs(), Bytes(b.begin(), b.end()));
                    if (!reply.empty())
                        s->write(reinterpret_cast<const char*>(reply.data()), static_cast<qint64>(reply.size()));
                });
            }
        });
    }

    bool listen(quint16 port = 0) { return m_server.listen(QHostAddress::LocalHost, port); }
    bool listening() const { return m_server.isListening(); }
    void stop()
    {
        m_server.close();
        dropClient();
    }
    void dropClient()
    {
        if (m_client)
            m_client->abort();
        m_client.reset();
    }
    quint16 port() const { return m_server.serverPort(); }

    std::vector<std::uint32_t> acceptedAt;
    std::vector<std::pair<std::uint32_t, Bytes>> blocks;
    Bytes reply; // sent in answer to every block

private:
    const platform::Clock& m_clock;
    QTcpServer m_server;
    // Declared after the server so that it is destroyed first: an accepted socket is also the
    // server's child and would otherwise be deleted twice.
    std::unique_ptr<QTcpSocket> m_client;
};

// The socket under test, counting the blocks handed to it.
class CountingSocket final : public LinkSocket {
public:
    explicit CountingSocket(LinkSocket& inner) : m_inner(inner) {}
    void open() override { m_inner.open(); }
    void close() override { m_inner.close(); }
    bool isConnected() const override { return m_inner.isConnected(); }
    void send(std::span<const std::uint8_t> block) override
    {
        ++sends;
        m_inner.send(block);
    }
    std::size_t sends = 0;

private:
    LinkSocket& m_inner;
};

struct LinkTimingFixture : ::testing::Test {
    void SetUp() override { test::testApp(); }

    void start(quint16 port, std::uint32_t requestMs)
    {
        // Each object keeps a reference to an earlier one, so they are made from the socket
        // outwards; the cycle gets the counting wrapper, not the socket itself.
        socket = std::make_unique<TcpLinkSocket>("127.0.0.1", port);
        socket->setReceiveHandler([this](std::span<const std::uint8_t> b) { model.setData(b); });
        counting = std::make_unique<CountingSocket>(*socket);
        cycle = std::make_unique<LinkCycle>(*counting, model, requestMs);
        timer = std::make_unique<DrivenRequestTimer>(clock, *cycle);
    }

    // Lets the loopback traffic of one tick happen before the clock moves on: a connection to a
    // listening peer comes up, a sent block arrives.
    void settle()
    {
        // After a new send, waits until the peer has as many blocks as were sent or the link
        // drops. Without one, a cycle at its check step gets time to connect, but only if the peer
        // listens; otherwise such a tick would use up the whole limit for nothing.
        if (counting->sends > sendsSeen) {
            sendsSeen = counting->sends;
            waitFor([&] { return peer.blocks.size() >= sendsSeen || !socket->isConnected(); }, 5000);
        } else if (cycle->step() == LinkStep::Check && peer.listening()) {
            waitFor([&] { return socket->isConnected(); }, 5000);
        }
        // The condition never holds, so this runs its full time and lets late events, such as the
        // peer's answer or a disconnect, be handled.
        waitFor([] { return false; }, 20);
    }

    void advanceTo(std::uint32_t t)
    {
        timer->advanceTo(t, [this] { settle(); });
    }

    std::vector<std::uint32_t> blockTimes() const
    {
        std::vector<std::uint32_t> times;
        for (const auto& b : peer.blocks)
            times.push_back(b.first);
        return times;
    }

    // The clock comes first because the model, the peer and the timer refer to it; destruction
    // runs backwards, so the timer and the cycle go before the sockets they use.
    platform::ManualClock clock{0};
    RecordingModel model{clock};
    ScriptedPeer peer{clock};
    std::unique_ptr<TcpLinkSocket> socket;
    std::unique_ptr<CountingSocket> counting;
    std::size_t sendsSeen = 0;
    std::unique_ptr<LinkCycle> cycle;
    std::unique_ptr<DrivenRequestTimer> timer;
};

TEST_F(LinkTimingFixture, FirstExchangeAtTwoAndAHalfSecondsThenEveryRequestPeriod)
{
    ASSERT_TRUE(peer.listen());
    peer.reply = {0x20, 0x5A, 0x64, 0x00, 1, 2, 3, 4, 0x20, 0x5A, 0x65, 0x00, 5, 6, 7, 8};
    start(peer.port(), 5000);

    // Close at 500, open at 1500, first request at 2500, then one every 5000; 12600 lies just past
    // the third request.
    advanceTo(12600);
    EXPECT_EQ(model.disabledAt, (std::vector<std::uint32_t>{500}));
    EXPECT_EQ(peer.acceptedAt, (std::vector<std::uint32_t>{1500}));
    EXPECT_EQ(blockTimes(), (std::vector<std::uint32_t>{2500, 7500, 12500}));
    for (const auto& b : peer.blocks)
        EXPECT_EQ(b.second, controlRecord());
    // The answer to the last block may still be on its way when the clock stops; three answers of
    // 16 bytes make 48.
    ASSERT_TRUE(waitFor([&] { return model.received.size() == 3 * peer.reply.size(); }));
    EXPECT_TRUE(std::equal(peer.reply.begin(), peer.reply.end(), model.received.begin()))
        << "the answer reaches the model whole and in order";
}

TEST_F(LinkTimingFixture, RetriesEveryThreeSecondsWhileTheServerIsDown)
{
    const quint16 port = freePort();
    start(port, 5000);

    // With no listener the cycle closes, opens and checks at 500, 1500 and 2500, then starts over
    // at 3500.
    advanceTo(10000);
    EXPECT_EQ(model.disabledAt, (std::vector<std::uint32_t>{500, 3500, 6500, 9500}));
    EXPECT_TRUE(peer.blocks.empty());

    // The server comes up between the close at 9500 and the open at 10500, so that open succeeds
    // and the request follows at 11500.
    ASSERT_TRUE(peer.listen(port)) << "port " << port << " was taken meanwhile";
    advanceTo(11600);
    EXPECT_EQ(peer.acceptedAt, (std::vector<std::uint32_t>{10500}));
    EXPECT_EQ(blockTimes(), (std::vector<std::uint32_t>{11500}));
}

TEST_F(LinkTimingFixture, LostServerInvalidatesWithinTwoPeriodsAndReturnsAfterThreeSteps)
{
    ASSERT_TRUE(peer.listen());
    start(peer.port(), 5000);
    advanceTo(4000);
    ASSERT_EQ(blockTimes(), (std::vector<std::uint32_t>{2500}));

    peer.dropClient();
    ASSERT_TRUE(waitFor([&] { return !socket->isConnected(); }));
    advanceTo(15000);
    // The check at 7500 sees the loss; the close one period later invalidates.
    EXPECT_EQ(model.disabledAt, (std::vector<std::uint32_t>{500, 12500}));
    // The connection is dropped at 4000, so 8500 pass before the data is invalidated, against a
    // bound of 10000.
    EXPECT_LE(12500u - 4000u, 2u * 5000u);
    EXPECT_EQ(peer.acceptedAt, (std::vector<std::uint32_t>{1500, 13500}));
    EXPECT_EQ(blockTimes(), (std::vector<std::uint32_t>{2500, 14500}));
}

TEST_F(LinkTimingFixture, DueWritesGoInsteadOfTheControlRecord)
{
    ASSERT_TRUE(peer.listen());
    const Bytes write{0x10, 0x0A, 0x3C, 0x00, 0x01, 0x00, 0x00, 0x00};
    model.pending = {write, {}};
    start(peer.port(), 1000);

    // With a period of 1000 the requests fall at 2500, 3500 and 4500, so stopping at 4600 gives
    // exactly three blocks.
    advanceTo(4600);
    ASSERT_EQ(peer.blocks.size(), 3u);
    EXPECT_EQ(peer.blocks[0].second, write);
    EXPECT_EQ(peer.blocks[1].second, controlRecord());
    EXPECT_EQ(peer.blocks[2].second, controlRecord());
}

TEST_F(LinkTimingFixture, SendThatCannotBeHandedOverClosesTheLink)
{
    start(freePort(), 5000);
    bool failed = false;
    socket->setSendFailedHandler([&] { failed = true; });
    // The socket was never opened, and no events run between this call and the checks, so the
    // failure has to be reported from within send().
    socket->send(controlRecord());
    EXPECT_TRUE(failed);
    EXPECT_FALSE(socket->isConnected());
}

} // namespace
} // namespace monitor
