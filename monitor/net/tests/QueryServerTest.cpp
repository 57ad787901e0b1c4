// The query server against a real loopback client.
#include "monitor/core/link/QueryCommands.h"
#include "monitor/net/QueryServer.h"
#include "monitor/testing/TestApp.h"
#include "qel/model/Qel_param.h"

#include <QTcpSocket>

#include <gtest/gtest.h>

#include <algorithm>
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
TEST_F(QueryServerFixture, AClientThatNeverReadsIsDroppedOnceItsUnreadRepliesPassTheBound)
{
    std::vector<qel::TQelParam> many(300);
    params.clear();
    for (qel::TQelParam& p : many) {
        p.Name = std::string(115, 'n');
        params.push_back(&p);
    }
    const qint64 reply = 300 * 116;
    QTcpSocket stalled;
    // Small buffers on its side, so the replies pile up in the server and not in the system.
    stalled.setReadBufferSize(4096);
    stalled.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
    stalled.connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(stalled.waitForConnected(5000));

    qint64 held = 0;
    // Well past what the system's buffers and the bound take together.
    for (int asked = 0; asked < 2000 && stalled.state() == QAbstractSocket::ConnectedState; ++asked) {
        const int before = commands;
        stalled.write("GetNames");
        // Once dropped, the command is never taken and a later write finds the connection gone.
        waitFor([&] { return commands > before || stalled.state() != QAbstractSocket::ConnectedState; }, 200);
        held = std::max(held, server.unsentBytes());
    }
    EXPECT_TRUE(waitFor([&] { return stalled.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_LE(held, QueryServer::kMaxUnsentPerClient + reply);

    ask("GetNames");
    EXPECT_TRUE(waitFor([&] { return client.bytesAvailable() >= reply; }));
    EXPECT_EQ(client.readAll().size(), reply);
}

} // namespace
} // namespace monitor
