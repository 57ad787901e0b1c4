// The query server against a real loopback client.
#include "monitor/core/link/QueryCommands.h"
#include "monitor/net/QueryServer.h"
#include "monitor/testing/TestApp.h"
#include "qel/model/Qel_param.h"

#include <QTcpSocket>

#include <gtest/gtest.h>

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

} // namespace
} // namespace monitor
