// The query server against a real loopback client.
#include "monitor/core/link/QueryCommands.h"
#include "monitor/net/QueryServer.h"
#include "monitor/testing/TestApp.h"
#include "qel/model/Qel_param.h"

#include <QTcpSocket>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace monitor {
namespace {

using test::waitFor;

struct QueryServerFixture : ::testing::Test {
    QueryServerFixture()
    {
        name.Id = 5;
        name.Name = "Давление";
        name.UnitDefault = "МПа";
        name.ValueText = "--";
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        client.connectToHost(QHostAddress::LocalHost, server.port());
        EXPECT_TRUE(client.waitForConnected(5000));
    }

    // Sends text and waits until the server has taken it as one command.
    void ask(const QByteArray& text)
    {
        const int before = commands;
        client.write(text);
        ASSERT_TRUE(waitFor([&] { return commands > before; }));
    }
    // Whatever arrives before the server has taken a later command, which it answers after.
    QByteArray replyBefore(const QByteArray& next)
    {
        ask(next);
        EXPECT_TRUE(waitFor([&] { return client.bytesAvailable() > 0; }));
        return client.readAll();
    }

    QApplication& app = test::testApp();
    qel::TQelParam name;
    std::vector<qel::TQelParam*> params{&name};
    int commands = 0;
    QueryServer server{[this](std::string_view command) {
        ++commands;
        return answerQuery(command, params, 0);
    }};
    QTcpSocket client;
};

TEST_F(QueryServerFixture, CyrillicTextsGoOutInWindows1251)
{
    ask("GetNames");
    ASSERT_TRUE(waitFor([&] { return client.bytesAvailable() >= 9; }));
    EXPECT_EQ(client.readAll(), QByteArray("\xC4\xE0\xE2\xEB\xE5\xED\xE8\xE5;"));
    ask("GetUnits");
    ASSERT_TRUE(waitFor([&] { return client.bytesAvailable() >= 4; }));
    EXPECT_EQ(client.readAll(), QByteArray("\xCC\xCF\xE0;"));
}

TEST_F(QueryServerFixture, OtherLetterCaseOrALineEndGetsNoReplyAndTheConnectionStays)
{
    for (const QByteArray& text : {QByteArray("getcount"), QByteArray("GetCount\r\n"), QByteArray("Get")}) {
        SCOPED_TRACE(text.toStdString());
        ask(text);
        // The next exact command is answered, and nothing came before its reply.
        EXPECT_EQ(replyBefore("GetCount"), QByteArray("1"));
        EXPECT_EQ(client.state(), QAbstractSocket::ConnectedState);
    }
}

TEST_F(QueryServerFixture, EmptyListsSendNothing)
{
    params.clear();
    ask("GetIds");
    EXPECT_EQ(replyBefore("GetCount"), QByteArray("0"));
}

TEST_F(QueryServerFixture, EveryClientIsServedAndOneLeavingHarmsNoOther)
{
    QTcpSocket second;
    second.connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(second.waitForConnected(5000));
    second.abort();
    ask("GetIds");
    ASSERT_TRUE(waitFor([&] { return client.bytesAvailable() >= 2; }));
    EXPECT_EQ(client.readAll(), QByteArray("5;"));
}

// A client that asks on and never reads is dropped once its unread replies pass the bound, and the
// server never holds much more than that for it; a client that reads is served throughout.
// Clients that ask on and never read, each with small buffers of its own so that the replies pile
// up in the server; long replies fill them fast.
struct StalledClients : QueryServerFixture {
    StalledClients()
    {
        params.clear();
        for (qel::TQelParam& p : many) {
            p.Name = std::string(115, 'n');
            params.push_back(&p);
        }
    }
    void connectStalled(int count)
    {
        for (int i = 0; i < count; ++i) {
            auto& s = stalled.emplace_back(std::make_unique<QTcpSocket>());
            s->setReadBufferSize(4096);
            s->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
            s->connectToHost(QHostAddress::LocalHost, server.port());
            ASSERT_TRUE(s->waitForConnected(5000));
        }
    }
    // One command from each stalled client still connected, each taken as one; how many asked.
    int askRound()
    {
        const int before = commands;
        int asking = 0;
        for (const auto& s : stalled)
            if (s->state() == QAbstractSocket::ConnectedState) {
                s->write("GetNames");
                ++asking;
            }
        // A dropped client's command is never taken, and its write finds the connection gone.
        waitFor([&] {
            const auto gone = std::count_if(stalled.begin(), stalled.end(), [](const auto& s) {
                return s->state() != QAbstractSocket::ConnectedState;
            });
            return commands - before + gone >= std::ptrdiff_t(asking);
        });
        held = std::max(held, server.unsentBytes());
        return asking;
    }
    // Asks round after round until every stalled client is dropped, at most rounds times.
    void askUntilAllDropped(int rounds)
    {
        for (int round = 0; round < rounds && askRound() > 0; ++round) {
        }
    }
    void expectServed()
    {
        ask("GetNames");
        EXPECT_TRUE(waitFor([&] { return client.bytesAvailable() >= kReply; }));
        EXPECT_EQ(client.readAll().size(), kReply);
    }

    static constexpr qint64 kReply = 300 * 116;
    std::vector<qel::TQelParam> many = std::vector<qel::TQelParam>(300);
    std::vector<std::unique_ptr<QTcpSocket>> stalled;
    qint64 held = 0; // the most the server held unsent
};

// A client that never reads is dropped once its unread replies pass the bound, and the server never
// holds much more than that for it; a client that reads is served throughout.
TEST_F(StalledClients, OneIsDroppedOnceItsUnreadRepliesPassTheBound)
{
    connectStalled(1);
    // Well past what the system's buffers and the bound take together.
    askUntilAllDropped(2000);
    EXPECT_EQ(stalled[0]->state(), QAbstractSocket::UnconnectedState);
    EXPECT_LE(held, QueryServer::kMaxUnsentPerClient + kReply);
    expectServed();
}

// Stalled clients, each under its own bound, add up to no more than the bound of all together.
TEST_F(StalledClients, ManyHoldNoMoreThanTheBoundOfAll)
{
    connectStalled(20);
    askUntilAllDropped(2000);
    EXPECT_TRUE(std::all_of(stalled.begin(), stalled.end(),
                            [](const auto& s) { return s->state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_LE(held, QueryServer::kMaxUnsentTotal + kReply);
    EXPECT_GT(held, QueryServer::kMaxUnsentTotal - 2 * QueryServer::kMaxUnsentPerClient);
    expectServed();
}

} // namespace
} // namespace monitor
