// The engine's connections under clients that flood, fall silent or stop reading: real loopback
// sockets, the engine's clock driven by hand.
#include "server/ServerEngine.h"

#include "qel/model/Qel_common.h"
#include "testsupport/EventWait.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestPorts.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTcpSocket>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>

namespace {

using testsupport::closedByPeer;
using testsupport::waitFor;

class EngineClients : public ::testing::Test {
protected:
    void start(const std::string& serverKeys = {})
    {
        m_port = testsupport::freePort();
        const std::string ini =
            m_dir.write("QelServer.ini", "[SERVER]\r\nPORT=" + std::to_string(m_port) + "\r\n" + serverKeys);
        m_engine = std::make_unique<server::ServerEngine>(ini, server::DefaultServiceFactory(), m_clock);
        m_engine->StartServer();
        ASSERT_EQ(m_engine->ListeningPort(), m_port);
    }
    std::unique_ptr<QTcpSocket> connectClient()
    {
        auto socket = std::make_unique<QTcpSocket>();
        const std::size_t before = m_engine->Tables().Clients().size();
        socket->connectToHost(QHostAddress::LocalHost, m_port);
        EXPECT_TRUE(socket->waitForConnected(3000));
        EXPECT_TRUE(waitFor([&] { return m_engine->Tables().Clients().size() == before + 1; }));
        return socket;
    }
    static void send(QTcpSocket& socket, const qel::stc_qel_msg& msg)
    {
        const auto bytes = qel::encodeQelMsg(msg);
        socket.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        socket.flush();
    }
    // Moves the clock on in steps, the events running between them and the sweep after each.
    void passMs(std::uint32_t ms, const std::function<void()>& eachStep = {})
    {
        for (std::uint32_t step = 0; step < ms; step += 500) {
            m_clock.advance(500);
            if (eachStep)
                eachStep();
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents();
            m_engine->SweepClients();
        }
    }

    // The status line of the clients dropped for flooding, empty without one.
    std::string floodLine() const
    {
        for (const std::string& line : m_engine->StatusLines())
            if (line.find("поток данных") != std::string::npos)
                return line;
        return {};
    }

    testsupport::TempDir m_dir{"qelserver-engine"};
    platform::ManualClock m_clock{1000};
    quint16 m_port = 0;
    std::unique_ptr<server::ServerEngine> m_engine;
};

// A raw loopback connection to the engine, non-blocking once connected.
int connectRaw(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to), 0);
    ::fcntl(fd, F_SETFL, O_NONBLOCK);
    return fd;
}

// Sends what the system takes of bytes while the engine's loop stands; returns how much it took.
std::size_t sendWhatIsTaken(int fd, const std::vector<std::uint8_t>& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += static_cast<std::size_t>(n);
    }
    return sent;
}

// Writes of distinct keys for service 0 and, when asked for, a control record after them.
std::vector<std::uint8_t> writesOfService0(std::uint32_t count, bool control = false)
{
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t i = 0; i < count; ++i)
        qel::appendQelMsg(bytes, {(i << 8) | 0x01u, i});
    if (control)
        qel::appendQelMsg(bytes, qel::QEL_CONTROL_MSG);
    return bytes;
}

// The largest request, the writes the server keeps waiting for one client and a control record,
// is worked on a slice a turn of the event loop, so the others come in between, and is answered.
TEST_F(EngineClients, LargestRequestIsTakenASliceATurnAndAnswered)
{
    start();
    const int writer = connectRaw(m_port);
    ASSERT_TRUE(waitFor([&] { return m_engine->Tables().Clients().size() == 1; }));
    const auto request = writesOfService0(server::WriteLimits{}.PerClient, true);
    ASSERT_EQ(static_cast<qint64>(request.size()), server::ServerEngine::kMaxRequestBytes);
    ASSERT_EQ(sendWhatIsTaken(writer, request), request.size());

    const auto& shown = m_engine->Tables().SdoData();
    for (int turn = 0; turn < 200 && shown.empty(); ++turn)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    ASSERT_FALSE(shown.empty());
    EXPECT_LE(shown.size(), std::size_t(server::ServerEngine::kReadSliceBytes / qel::QEL_MSG_SIZE));
    EXPECT_TRUE(waitFor([&] { return shown.size() == server::WriteLimits{}.PerClient; })) << "and the rest later";

    server::qel_msg_map cycle{{qel::makeDataKey(0, 1, 1, 1), 7}};
    m_engine->ExchangeWithService(1, cycle);
    const auto control = qel::encodeQelMsg(qel::QEL_CONTROL_MSG);
    ::send(writer, control.data(), control.size(), MSG_NOSIGNAL);
    std::uint8_t reply[qel::QEL_MSG_SIZE];
    EXPECT_TRUE(waitFor([&] { return ::recv(writer, reply, sizeof reply, MSG_DONTWAIT) == sizeof reply; }));
    EXPECT_FALSE(closedByPeer(writer));
    EXPECT_EQ(floodLine(), "");
    ::close(writer);
}

// A client with more received than a request holds floods, whatever the bytes: it is dropped
// before any of its input is worked on, and told; a monitor beside it is answered as before.
TEST_F(EngineClients, ClientSendingMoreThanARequestIsDroppedUnheard)
{
    start();
    auto monitor = connectClient();
    const std::vector<std::vector<std::uint8_t>> floods{
        writesOfService0(server::WriteLimits{}.PerClient + 1, true), // one write more than a request
        std::vector<std::uint8_t>(256 * 1024, 'A'),                  // a chunk without a record of sense
    };
    for (const auto& flood : floods) {
        const int flooder = connectRaw(m_port);
        ASSERT_TRUE(waitFor([&] { return m_engine->Tables().Clients().size() == 2; }));
        ASSERT_GT(static_cast<qint64>(sendWhatIsTaken(flooder, flood)), server::ServerEngine::kMaxRequestBytes);
        EXPECT_TRUE(waitFor([&] { return m_engine->Tables().Clients().size() == 1; }));
        EXPECT_TRUE(waitFor([&] { return closedByPeer(flooder); }));
        EXPECT_TRUE(m_engine->Tables().SdoData().empty()) << "nothing of it was worked on";
        ::close(flooder);
    }
    EXPECT_EQ(floodLine(), "Клиентов отключено за поток данных: 2 (необработанного от клиента не более 32776 байт, "
                           "это запрос из записи управления и 4096 записей)");

    server::qel_msg_map cycle{{qel::makeDataKey(0, 1, 1, 1), 7}};
    m_engine->ExchangeWithService(1, cycle);
    send(*monitor, qel::QEL_CONTROL_MSG);
    EXPECT_TRUE(waitFor([&] { return monitor->bytesAvailable() == qint64(qel::QEL_MSG_SIZE); }));
}

// A monitor sends a block every request period; one that sent nothing for the silence time has
// gone (or its computer has), and its connection with its pending values goes too.
TEST_F(EngineClients, SilentClientIsDroppedAndATalkingOneStays)
{
    start("CLIENT_SILENCE_MS=3000\r\n");
    auto talking = connectClient();
    auto silent = connectClient();
    send(*silent, qel::QEL_CONTROL_MSG);
    passMs(2500, [&] { send(*talking, qel::QEL_CONTROL_MSG); });
    EXPECT_EQ(m_engine->Tables().Clients().size(), 2u);
    passMs(1000, [&] { send(*talking, qel::QEL_CONTROL_MSG); });
    EXPECT_EQ(m_engine->Tables().Clients().size(), 1u);
    EXPECT_TRUE(waitFor([&] { return silent->state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(talking->state(), QAbstractSocket::ConnectedState);

    // Without the setting the silence time is three of the monitor's default request periods.
    EXPECT_EQ(server::ServerSettings{}.ClientSilenceMs, 15000u);
}

// A client that asks and never reads holds at most the one reply the system would not take; the
// values that come meanwhile wait as its pending values, one a key, and past the stall time the
// connection goes, its memory with it.
TEST_F(EngineClients, ClientThatStopsReadingHoldsOneReplyAndIsDropped)
{
    start("CLIENT_STALL_MS=2000\r\n");
    auto reader = connectClient();
    auto stalled = connectClient();
    stalled->setReadBufferSize(1); // takes a byte and then nothing more
    server::qel_msg_map values;
    for (std::uint32_t p = 0; p < 20000; ++p)
        values[qel::makeDataKey(0, 1, 1, p)] = p;
    const qint64 replyBytes = static_cast<qint64>(values.size() * qel::QEL_MSG_SIZE);
    std::uint32_t round = 0;
    const auto deliverAndAsk = [&] {
        for (auto& [key, value] : values)
            value = ++round;
        server::qel_msg_map cycle = values;
        m_engine->ExchangeWithService(1, cycle);
        send(*stalled, qel::QEL_CONTROL_MSG);
        send(*reader, qel::QEL_CONTROL_MSG);
        reader->readAll();
    };
    // Until the system's buffers are full and a reply stays with the engine.
    for (int i = 0; i < 400 && m_engine->UnsentReplyBytes() == 0; ++i) {
        deliverAndAsk();
        for (int t = 0; t < 5; ++t)
            QCoreApplication::processEvents();
    }
    ASSERT_GT(m_engine->UnsentReplyBytes(), 0);
    for (int i = 0; i < 20; ++i) {
        deliverAndAsk();
        QCoreApplication::processEvents();
        EXPECT_LE(m_engine->UnsentReplyBytes(), 2 * replyBytes) << "never more than one reply waits, the reader's "
                                                                   "on its way beside it";
    }
    passMs(1500, [&] { deliverAndAsk(); });
    EXPECT_EQ(m_engine->Tables().Clients().size(), 2u);
    // The system may still take bytes that its buffers free at its own pace, later on a loaded
    // machine; the stall time counts from the last one, so the drop comes within a few steps.
    for (int step = 0; step < 20 && m_engine->Tables().Clients().size() > 1; ++step)
        passMs(500, [&] { deliverAndAsk(); });
    ASSERT_EQ(m_engine->Tables().Clients().size(), 1u) << "it took nothing for the stall time";
    EXPECT_LE(m_engine->UnsentReplyBytes(), replyBytes);
    EXPECT_EQ(reader->state(), QAbstractSocket::ConnectedState);
}

// A client that reads slowly but steadily is no stalled one: it stays, however long, and since
// its replies wait while the socket is backlogged, what it reads is the latest value of each key.
TEST_F(EngineClients, SlowReaderStaysAndGetsTheLatestValues)
{
    start("CLIENT_STALL_MS=2000\r\n");
    // A small receive buffer, so that the system acknowledges what it reads a few bytes at a time
    // (with a large one it does so in steps of half the buffer).
    const int slow = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int receiveBuffer = 4096;
    ::setsockopt(slow, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(m_port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(slow, reinterpret_cast<const sockaddr*>(&to), sizeof to), 0);
    ASSERT_TRUE(waitFor([&] { return m_engine->Tables().Clients().size() == 1; }));
    ::fcntl(slow, F_SETFL, O_NONBLOCK);

    server::qel_msg_map values;
    for (std::uint32_t p = 0; p < 4000; ++p)
        values[qel::makeDataKey(0, 1, 1, p)] = 0;
    std::uint32_t round = 0;
    std::map<std::uint32_t, std::uint32_t> got;
    qel::QelMsgStream stream;
    const auto take = [&](std::size_t most) {
        std::vector<std::uint8_t> buffer(most);
        const ssize_t n = ::recv(slow, buffer.data(), buffer.size(), 0);
        if (n <= 0)
            return false;
        stream.feed(std::span(buffer).first(static_cast<std::size_t>(n)),
                    [&](const qel::stc_qel_msg& msg) { got[msg.Key] = msg.Value; });
        return true;
    };
    const auto ask = [&] {
        const auto bytes = qel::encodeQelMsg(qel::QEL_CONTROL_MSG);
        ::send(slow, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    };
    // A minute and more at 8 KB a second, against 64 KB a second of replies: what it reads at the
    // end was sent a few seconds before, not at the start.
    const auto freshest = [&] {
        return std::max_element(got.begin(), got.end(),
                                [](const auto& a, const auto& b) { return a.second < b.second; })
            ->second;
    };
    passMs(90000, [&] {
        ++round;
        for (auto& [key, value] : values)
            value = round;
        server::qel_msg_map cycle = values;
        m_engine->ExchangeWithService(1, cycle);
        ask();
        take(4096);
    });
    ASSERT_FALSE(got.empty());
    EXPECT_GE(freshest() + 40, round) << "it read values " << (round - freshest()) / 2 << " s old";
    ASSERT_EQ(m_engine->Tables().Clients().size(), 1u) << "a slow reader is no stalled one";

    // It catches up: once it reads at full speed, every key comes with its last value.
    ask();
    ASSERT_TRUE(waitFor([&] {
        QCoreApplication::processEvents();
        while (take(1 << 16)) {
        }
        ask();
        return got.size() == values.size() &&
               std::all_of(got.begin(), got.end(), [&](const auto& entry) { return entry.second == round; });
    })) << got.size()
        << " keys";
    ::close(slow);
}

// The engine's end of a connection, found among this process's descriptors by its peer.
int serverEndOf(const QTcpSocket& client, quint16 serverPort)
{
    for (int fd = 0; fd < 4096; ++fd) {
        sockaddr_in local{}, peer{};
        socklen_t size = sizeof local;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) != 0 || local.sin_family != AF_INET)
            continue;
        size = sizeof peer;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0)
            continue;
        if (ntohs(local.sin_port) == serverPort && ntohs(peer.sin_port) == client.localPort())
            return fd;
    }
    return -1;
}

// A peer that vanished without a word, while nothing is to be sent to it, is found by the
// system's probes within seconds, not hours.
TEST_F(EngineClients, ConnectionsProbeTheirPeerSoon)
{
    start();
    auto client = connectClient();
    const int fd = serverEndOf(*client, m_port);
    ASSERT_GE(fd, 0);
    const auto option = [fd](int level, int name) {
        int value = 0;
        socklen_t size = sizeof value;
        ::getsockopt(fd, level, name, &value, &size);
        return value;
    };
    EXPECT_EQ(option(SOL_SOCKET, SO_KEEPALIVE), 1);
    const int idle = option(IPPROTO_TCP, TCP_KEEPIDLE);
    const int interval = option(IPPROTO_TCP, TCP_KEEPINTVL);
    const int probes = option(IPPROTO_TCP, TCP_KEEPCNT);
    EXPECT_LE(idle + interval * probes, 15) << "seconds until a silent peer counts as gone";
}

} // namespace
