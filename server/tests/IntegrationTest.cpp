// QelServer as a program: the simulator on its bus, the server from an INI fixture, clients on
// loopback.
#include "ProcessRig.h"

#include "testsupport/EventWait.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestPorts.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTcpServer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <map>
#include <set>
#include <thread>

namespace {

using namespace servertest;
using testsupport::freePort;
using testsupport::TempDir;
using testsupport::waitFor;

class QelServerProgram : public ::testing::Test {
protected:
    void TearDown() override
    {
        m_servers.clear();
        m_sim.reset();
    }

    // The simulator on a bus of its own, and a server with one CAN service on it, started without
    // the environment variables named in unset.
    void startRig(QStringList simArgs, const QStringList& unset = {})
    {
        m_hubPort = freePort();
        m_sim = std::make_unique<Simulator>(m_hubPort, std::move(simArgs));
        ASSERT_TRUE(m_sim->start());
        m_serverPort = freePort();
        ServerProcess& server = addServer(m_dir, serverIni(m_serverPort, {canService(1, m_hubPort)}));
        ASSERT_TRUE(server.start({}, unset));
        ASSERT_TRUE(server.waitUntilListening(m_serverPort)) << server.standardError().toStdString();
    }
    ServerProcess& addServer(const TempDir& dir, const std::string& ini, const std::string& runtimeDir = {})
    {
        m_servers.push_back(std::make_unique<ServerProcess>(dir, ini, runtimeDir));
        return *m_servers.back();
    }

    TempDir m_dir{"qelserver-it"};
    quint16 m_hubPort = 0;
    quint16 m_serverPort = 0;
    std::unique_ptr<Simulator> m_sim;
    std::vector<std::unique_ptr<ServerProcess>> m_servers;
};

const QStringList kCounters{"--devices", "5,6", "--params", "3", "--rate", "600", "--quiet"};

// Replies hold ascending keys, each once, of service 1 and the simulated devices; the counter a
// device sends only grows, so a later reply never carries an older value of a key.
TEST_F(QelServerProgram, FlaggedClientGetsLatestValuesInKeyOrderAndSilentClientNothing)
{
    startRig(kCounters);
    LinkClient flagged, silent;
    ASSERT_TRUE(flagged.connectTo(m_serverPort));
    ASSERT_TRUE(silent.connectTo(m_serverPort));

    std::map<std::uint32_t, std::uint32_t> last;
    for (int round = 0; round < 6; ++round) {
        const auto reply = flagged.request();
        ASSERT_FALSE(reply.empty());
        for (std::size_t i = 1; i < reply.size(); ++i)
            EXPECT_LT(reply[i - 1].Key, reply[i].Key) << "ascending, each key once";
        for (const auto& r : reply) {
            const auto f = qel::splitDataKey(r.Key);
            EXPECT_EQ(f.server, 0);
            EXPECT_EQ(f.service, 1);
            EXPECT_TRUE(f.device == 5 || f.device == 6);
            EXPECT_TRUE(f.pgn >= 1 && f.pgn <= 3);
            EXPECT_GT(r.Value, last[r.Key]) << "a later reply carries a newer value";
            last[r.Key] = r.Value;
        }
        // A client that only writes (service 0: reaches no bus) never gets a value.
        silent.send({{qel::makeDataKey(0, 0, 1, 1), 1}});
        EXPECT_TRUE(silent.collect(30).isEmpty());
    }
    EXPECT_EQ(last.size(), 6u) << "every parameter of both devices arrived";
}

TEST_F(QelServerProgram, WriteForServiceOneReachesTheDeviceAsItsFrame)
{
    startRig({"--rate", "50"});
    LinkClient client;
    ASSERT_TRUE(client.connectTo(m_serverPort));
    // Key bytes 10 0A 64 00: service 1, device 10, parameter 100.
    client.send({{0x00640A10u, 1}});
    EXPECT_TRUE(m_sim->waitForOutput("WRITE 40A 64 00 01 00 00 00"));
}

TEST_F(QelServerProgram, SecondInstanceOnThePortRefusesAnotherPortRuns)
{
    startRig({"--rate", "10"});
    const TempDir twinDir("qelserver-twin");
    // The twin shares the runtime folder of the first, so that it sees the first one's lock.
    ServerProcess& twin = addServer(twinDir, serverIni(m_serverPort, {}), m_dir.path().string());
    ASSERT_TRUE(twin.start());
    EXPECT_EQ(twin.waitForExit(), 2);
    EXPECT_TRUE(twin.standardError().contains("Сервер с таким номером порта уже запущен"));

    const quint16 otherPort = freePort();
    const TempDir otherDir("qelserver-other");
    ServerProcess& other = addServer(otherDir, serverIni(otherPort, {}), m_dir.path().string());
    ASSERT_TRUE(other.start());
    EXPECT_TRUE(other.waitUntilListening(otherPort));
    m_servers.clear(); // before their folders go
}

// What ends the program at once says why, naming what it was given or looked for.
TEST_F(QelServerProgram, CommandLineAndMissingIniAreTold)
{
    struct Case {
        const char* name;
        QStringList args;
        int exitCode;
        QByteArray out;
        QByteArray err; // "INI": the path of the INI file looked for
    };
    const Case cases[] = {
        {"--help, as JomMonitor's", {"--help"}, 0, "Usage: QelServer", ""},
        {"unknown option", {"--frobnicate"}, 1, "", "frobnicate"},
        {"no INI file", {}, 1, "", "INI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir dir("qelserver-cli");
        ServerProcess server(dir, "");
        ASSERT_TRUE(server.start(c.args));
        EXPECT_EQ(server.waitForExit(), c.exitCode);
        EXPECT_TRUE(server.standardOutput().contains(c.out));
        const QByteArray err = server.standardError();
        const QByteArray want = c.err == "INI" ? QByteArray::fromStdString(dir.file("QelServer.ini")) : c.err;
        EXPECT_TRUE(err.contains(want)) << err.toStdString();
        EXPECT_EQ(want.isEmpty(), err.isEmpty()) << err.toStdString();
    }
}

// What the server cannot use of its INI file is told on standard error, naming the section, the key
// and the value: a [SERVER] PORT that is no port number ends the start with exit code 1 and takes
// no instance lock; for what it passes over it runs on.
TEST_F(QelServerProgram, ABadIniIsToldNamingSectionKeyAndValue)
{
    struct Case {
        const char* name;
        std::string ini;
        int exitCode;     // -1: it runs on
        std::string told; // "<ini>" stands for the path of the file
    };
    const std::string server = "[SERVER]\r\nPORT=" + std::to_string(freePort()) + "\r\n";
    const std::string noService =
        "QelServer: Ни одного сервиса: в <ini> нет раздела [SERVICE_1]…[SERVICE_9] с DRIVER и PORT; данных от шин не "
        "будет\n";
    const auto badPort = [](const std::string& port) {
        return "QelServer: <ini>: [SERVER] PORT=" + port + ": не номер порта (от 1 до 65535); сервер не запущен\n";
    };
    const Case cases[] = {
        {"an empty file", "", -1, noService},
        {"random bytes", std::string("\x8f\x01\x00\xff=\x1b[\x02\n\xd0=\x9c\r\n\x7f]", 16), -1, noService},
        {"PORT=abc", "[SERVER]\r\nPORT=abc\r\n", 1, badPort("abc")},
        {"PORT=99999", "[SERVER]\r\nPORT=99999\r\n", 1, badPort("99999")},
        {"PORT=-5", "[SERVER]\r\nPORT=-5\r\n", 1, badPort("-5")},
        {"DRIVER=NOPE", server + "[SERVICE_1]\r\nDRIVER=NOPE\r\nPORT=can0\r\n", -1,
         "QelServer: <ini>: [SERVICE_1] DRIVER=NOPE: нет такого вида сервиса (CC_QEL, PCAN_QEL или SERIAL_JOM16, буквы "
         "как здесь); раздел пропущен\n"},
        {"a number never read", server + "[SERVICE_10]\r\nDRIVER=CC_QEL\r\nPORT=can0\r\n", -1,
         "QelServer: <ini>: [SERVICE_10]: не читается, читаются разделы [SERVER] и [SERVICE_1]…[SERVICE_9]; раздел "
         "пропущен\n"},
        {"the defaults taken", server, -1,
         "QelServer: <ini>: в [SERVER] нет ADDR, SHOW, CLIENT_SILENCE_MS, CLIENT_STALL_MS; взято ADDR=127.0.0.1, SHOW=0, "
         "CLIENT_SILENCE_MS=15000, CLIENT_STALL_MS=30000\n"},
        {"a NUL in a value", server + std::string("SHOW=1\0 ; window\r\n", 18), -1,
         "QelServer: <ini>: [SERVER] SHOW=1\\x00 ; window: не 0 и не 1 (1 открывает окно из меню значка, 0 нет); "
         "взято 0\n"},
        {"a folder in the file's place", "FOLDER", 1, "QelServer: the INI file <ini> cannot be read: Is a directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir dir("qelserver-badini");
        ServerProcess& program = addServer(dir, "");
        if (c.ini == "FOLDER")
            std::filesystem::create_directory(dir.file("QelServer.ini"));
        else
            dir.write("QelServer.ini", c.ini);
        ASSERT_TRUE(program.start());
        std::string want = c.told;
        if (const std::size_t at = want.find("<ini>"); at != std::string::npos)
            want.replace(at, 5, dir.file("QelServer.ini"));
        QByteArray told;
        if (c.exitCode >= 0) {
            EXPECT_EQ(program.waitForExit(), c.exitCode);
            told = program.standardError();
            EXPECT_FALSE(std::filesystem::exists(dir.file("QELСервер61000.lock"))) << "no lock for a port it has not";
        } else {
            waitFor([&] {
                told += program.standardError();
                return told.contains(QByteArray::fromStdString(want));
            });
            EXPECT_TRUE(program.running());
        }
        EXPECT_TRUE(told.contains(QByteArray::fromStdString(want))) << told.toStdString();
        m_servers.clear(); // before its folder goes
    }
}

// A service's number is part of its data keys: a [SERVICE_3] alone serves as service 3.
TEST_F(QelServerProgram, ASectionServesUnderItsOwnNumberWithoutTheOnesBelowIt)
{
    m_hubPort = freePort();
    m_sim = std::make_unique<Simulator>(m_hubPort, kCounters);
    ASSERT_TRUE(m_sim->start());
    m_serverPort = freePort();
    ServerProcess& server = addServer(m_dir, serverIni(m_serverPort, {canService(3, m_hubPort)}));
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(server.waitUntilListening(m_serverPort));
    LinkClient client;
    ASSERT_TRUE(client.connectTo(m_serverPort));
    const auto reply = client.request(8000);
    ASSERT_FALSE(reply.empty()) << server.standardError().toStdString();
    for (const auto& r : reply)
        EXPECT_EQ(qel::splitDataKey(r.Key).service, 3);
}

// Serving needs no window: without any display the server starts and serves as with one.
TEST_F(QelServerProgram, WithoutADisplayItServesAllTheSame)
{
    startRig(kCounters, {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"});
    LinkClient client;
    ASSERT_TRUE(client.connectTo(m_serverPort));
    EXPECT_FALSE(client.request().empty()) << "the simulator's values are served";
}

// A network that cannot be opened is told, naming it, and tried again until it comes.
TEST_F(QelServerProgram, UnopenableNetworkIsToldAndServedOnceItComes)
{
    m_hubPort = freePort();
    m_serverPort = freePort();
    ServerProcess& server = addServer(m_dir, serverIni(m_serverPort, {canService(1, m_hubPort)}));
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(server.waitUntilListening(m_serverPort));
    QByteArray told;
    const QByteArray bus = QByteArray::fromStdString(testsupport::busName(m_hubPort));
    EXPECT_TRUE(waitFor([&] {
        told += server.standardError();
        return told.contains("Сервис 1: CAN-сеть «" + bus + "»");
    })) << told.toStdString();

    m_sim = std::make_unique<Simulator>(m_hubPort, kCounters);
    ASSERT_TRUE(m_sim->start());
    LinkClient client;
    ASSERT_TRUE(client.connectTo(m_serverPort));
    EXPECT_FALSE(client.request(8000).empty()) << "the service kept trying";
    EXPECT_TRUE(waitFor([&] {
        told += server.standardError();
        return told.contains("снова в работе");
    })) << told.toStdString();
}

// Writes the bus does not take are counted and told, not lost without a word.
TEST_F(QelServerProgram, WritesTheBusRefusesAreTold)
{
    startRig({"--rate", "50"});
    LinkClient client;
    ASSERT_TRUE(client.connectTo(m_serverPort));
    ASSERT_FALSE(client.request().empty());
    m_sim->kill();
    QByteArray told;
    std::uint32_t value = 0;
    EXPECT_TRUE(waitFor(
        [&] {
            client.send({{0x00640A10u, ++value}});
            told += m_servers.front()->standardError();
            return told.contains("Сервис 1: шина не приняла записей за секунду");
        },
        10000))
        << told.toStdString();
}

// A client that set its flag and then fell silent is closed after the silence time; one that
// asks as a monitor does stays.
TEST_F(QelServerProgram, SilentClientIsClosedAfterTheSilenceTime)
{
    m_hubPort = freePort();
    m_sim = std::make_unique<Simulator>(m_hubPort, kCounters);
    ASSERT_TRUE(m_sim->start());
    m_serverPort = freePort();
    ServerProcess& server = addServer(m_dir, "[SERVER]\r\nPORT=" + std::to_string(m_serverPort) +
                                                 "\r\nCLIENT_SILENCE_MS=3000\r\n" + canService(1, m_hubPort));
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(server.waitUntilListening(m_serverPort));
    LinkClient silent, asking;
    ASSERT_TRUE(silent.connectTo(m_serverPort));
    ASSERT_TRUE(asking.connectTo(m_serverPort));
    silent.send({qel::QEL_CONTROL_MSG});
    EXPECT_TRUE(waitFor(
        [&] {
            asking.request(300);
            silent.socket().readAll();
            return silent.socket().state() == QAbstractSocket::UnconnectedState;
        },
        10000));
    EXPECT_FALSE(asking.request().empty());
    EXPECT_EQ(asking.socket().state(), QAbstractSocket::ConnectedState);
}

TEST_F(QelServerProgram, ServiceRecoversWhenTheBusComesBack)
{
    startRig(kCounters);
    LinkClient client;
    ASSERT_TRUE(client.connectTo(m_serverPort));
    ASSERT_FALSE(client.request().empty());

    m_sim->kill();
    // Once what was on its way is through, nothing new comes while the bus is gone.
    EXPECT_TRUE(waitFor([&] {
        client.send({qel::QEL_CONTROL_MSG});
        return client.collect(250).isEmpty();
    }));

    m_sim = std::make_unique<Simulator>(m_hubPort, kCounters);
    ASSERT_TRUE(m_sim->start());
    const auto reply = client.request(8000);
    ASSERT_FALSE(reply.empty()) << "values flow again without a restart of the server";
    EXPECT_TRUE(m_servers.front()->running());
}

TEST_F(QelServerProgram, GarbageHalfRecordsAndAbruptClosesDisturbNobody)
{
    startRig(kCounters);
    LinkClient good;
    ASSERT_TRUE(good.connectTo(m_serverPort));
    ASSERT_FALSE(good.request().empty());

    for (int i = 0; i < 5; ++i) {
        LinkClient bad;
        ASSERT_TRUE(bad.connectTo(m_serverPort));
        QByteArray garbage;
        for (int b = 0; b < 4093; ++b)
            garbage.append(static_cast<char>((b * 131 + i) & 0xFF));
        bad.sendRaw(garbage); // ends in a half record
        bad.sendRaw(QByteArray(3, '\xFF'));
        bad.socket().abort(); // closes mid-record
    }
    LinkClient halfControl;
    ASSERT_TRUE(halfControl.connectTo(m_serverPort));
    halfControl.sendRaw(QByteArray(4, '\xFF'));
    EXPECT_TRUE(halfControl.collect(200).isEmpty()) << "half a control record sets no flag";

    ASSERT_FALSE(good.request().empty());
    EXPECT_TRUE(m_servers.front()->running());
}

// However many connections come and say nothing, the server keeps within the descriptors it may
// open: a new client takes the place of one that never spoke, so a monitor that asks keeps being
// answered, a client after them all is answered too, and the server says what it did.
TEST_F(QelServerProgram, ConnectionsPastTheDescriptorLimitCrowdOutTheSilentOnes)
{
    rlimit own{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &own), 0);
    rlimit lowered = own;
    lowered.rlim_cur = 112; // what the server inherits: room for 48 clients beside its own descriptors
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    startRig(kCounters);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &own), 0);

    LinkClient monitor;
    ASSERT_TRUE(monitor.connectTo(m_serverPort));
    ASSERT_FALSE(monitor.request().empty());
    std::vector<int> silent;
    for (int c = 0; c < 150; ++c) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(m_serverPort);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        silent.push_back(fd);
        if (c % 25 == 24) {
            ASSERT_FALSE(monitor.request().empty()) << "after " << c + 1 << " silent connections";
        }
    }
    LinkClient after;
    ASSERT_TRUE(after.connectTo(m_serverPort));
    EXPECT_FALSE(after.request().empty());
    EXPECT_FALSE(monitor.request().empty());
    for (const int fd : silent)
        ::close(fd);
    ServerProcess& server = *m_servers.front();
    QByteArray told;
    EXPECT_TRUE(waitFor([&] {
        told += server.standardError();
        return told.contains("Клиентов отключено ради новых за секунду");
    })) << told.toStdString();
    EXPECT_TRUE(told.contains("клиентов не более 48")) << told.toStdString();
}

// A server that listens nowhere serves nobody: without a window it ends with exit code 1, its line
// naming the address and port, the file and keys they come from, and what they may be.
TEST_F(QelServerProgram, WithoutAWindowAServerThatCannotListenEnds)
{
    QTcpServer blocker;
    ASSERT_TRUE(blocker.listen(QHostAddress::LocalHost, 0));
    const quint16 free = freePort();
    struct Case {
        const char* name;
        std::string addr;
        quint16 port;
        std::string why; // "INI": the file's path
    };
    const Case cases[] = {
        {"a port another program holds", "127.0.0.1", blocker.serverPort(),
         " на 127.0.0.1:" + std::to_string(blocker.serverPort()) +
             " ([SERVER] ADDR и PORT в INI): порт уже занят другой программой (нужен свободный порт от 1 до 65535)"},
        {"an address of another computer", "192.0.2.1", free,
         " на 192.0.2.1:" + std::to_string(free) +
             " ([SERVER] ADDR и PORT в INI): адрес не принадлежит этому компьютеру (нужен адрес одной из его сетей, "
             "127.0.0.1 или 0.0.0.0)"},
        {"a name", "localhost", free,
         ": INI: [SERVER] ADDR=localhost: не IP-адрес (IPv4 из четырёх чисел от 0 до 255: 127.0.0.1 — только этот "
         "компьютер, 0.0.0.0 — все его сети; или IPv6, например ::1; имя вроде localhost не берётся)"},
        {"nothing", "", free, ": INI: [SERVER] ADDR=: не IP-адрес"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir dir("qelserver-listen");
        ServerProcess& server =
            addServer(dir, "[SERVER]\r\nPORT=" + std::to_string(c.port) + "\r\nADDR=" + c.addr + "\r\n");
        ASSERT_TRUE(server.start());
        EXPECT_EQ(server.waitForExit(), 1);
        std::string why = c.why;
        why.replace(why.find("INI"), 3, dir.file("QelServer.ini"));
        const QByteArray told = server.standardError();
        EXPECT_TRUE(told.contains(QByteArray::fromStdString("QelServer: Невозможно принимать соединения" + why)))
            << told.toStdString();
        m_servers.clear(); // before its folder goes
    }
}

// A file without the right to read it starts no server, and says so with the system's reason. As
// root every file reads, so the program runs as nobody there.
TEST_F(QelServerProgram, AnIniWithoutTheRightToReadItIsTold)
{
    const TempDir dir("qelserver-noread");
    ServerProcess& server = addServer(dir, serverIni(freePort(), {}));
    ::chmod(dir.file("QelServer.ini").c_str(), 0);
    if (::geteuid() == 0) {
        ::chmod(dir.path().c_str(), 0755);
        server.setLauncher({"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"});
    }
    ASSERT_TRUE(server.start());
    EXPECT_EQ(server.waitForExit(), 1);
    const QByteArray told = server.standardError();
    EXPECT_TRUE(told.contains(QByteArray::fromStdString("QelServer: the INI file " + dir.file("QelServer.ini") +
                                                        " cannot be read: Permission denied\n")))
        << told.toStdString();
    m_servers.clear();
}

// At a screen, what a box shows goes on standard error too, and the server runs on, as "Стоп" and
// "Старт" can try again; a second server on the port ends at
// once instead of waiting for a click; a signal while a box waits for one ends the server as
// "Выход" does.
TEST_F(QelServerProgram, AtAScreenABoxIsToldOnStandardErrorAndHoldsNothingUp)
{
    XDisplay display;
    ASSERT_TRUE(display.start()) << "Xvfb (tools/setup installs it)";
    const QStringList unset{"QT_QPA_PLATFORM", "WAYLAND_DISPLAY"};
    QTcpServer blocker;
    ASSERT_TRUE(blocker.listen(QHostAddress::LocalHost, 0));
    const quint16 port = blocker.serverPort();
    ServerProcess& boxed = addServer(m_dir, serverIni(port, {}));
    boxed.setVariable("DISPLAY", display.name());
    ASSERT_TRUE(boxed.start({}, unset));
    QByteArray told;
    EXPECT_TRUE(waitFor([&] {
        told += boxed.standardError();
        return told.contains("QelServer: Невозможно принимать соединения на 127.0.0.1:" + QByteArray::number(port) +
                             " ([SERVER] ADDR и PORT в " + QByteArray::fromStdString(m_dir.file("QelServer.ini")) +
                             "): порт уже занят");
    })) << told.toStdString();

    const TempDir twinDir("qelserver-twin");
    ServerProcess& twin = addServer(twinDir, serverIni(port, {}), m_dir.path().string());
    twin.setVariable("DISPLAY", display.name());
    ASSERT_TRUE(twin.start({}, unset));
    EXPECT_EQ(twin.waitForExit(5000), 2);
    EXPECT_TRUE(twin.standardError().contains("QelServer: Сервер с таким номером порта уже запущен\n"));

    ASSERT_TRUE(boxed.running()) << "its box waits for a click";
    boxed.sendSignal(SIGTERM);
    EXPECT_EQ(boxed.waitForExit(), 0);
    m_servers.clear(); // before their folders go
}

// That nothing but --show opens the window without a notification area is told to a user at a
// screen, and only there: without a display, or offscreen, nobody could open it.
TEST_F(QelServerProgram, AMissingTrayIsToldOnlyAtAScreen)
{
    XDisplay display;
    ASSERT_TRUE(display.start()) << "Xvfb (tools/setup installs it)";
    struct Case {
        const char* name;
        const char* show;
        QString display; // empty: none; "offscreen": that platform
        bool told;
    };
    const Case cases[] = {
        {"no display, SHOW=0", "0", {}, false},
        {"no display, SHOW=1", "1", {}, false},
        {"offscreen", "1", "offscreen", false},
        {"an X display without a tray, SHOW=0", "0", display.name(), true},
        {"an X display without a tray, SHOW=1", "1", display.name(), true},
    };
    const QByteArray line = "QelServer: нет области уведомлений, и меню значка не откроет окно (--show открывает "
                            "его при запуске, если [SERVER] SHOW=1)\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir dir("qelserver-tray");
        const quint16 port = freePort();
        // A port that does not open: its fault is told by the event loop, so after the start-up.
        const std::string absent = dir.file("absent-tty");
        ServerProcess& server = addServer(dir, "[SERVER]\r\nPORT=" + std::to_string(port) + "\r\nSHOW=" + c.show +
                                                   "\r\n[SERVICE_1]\r\nDRIVER=SERIAL_JOM16\r\nPORT=" + absent + "\r\n");
        if (c.display.startsWith(':'))
            server.setVariable("DISPLAY", c.display);
        const bool offscreen = c.display == QStringLiteral("offscreen");
        const QStringList unset = offscreen ? QStringList{"DISPLAY", "WAYLAND_DISPLAY"}
                                            : QStringList{"QT_QPA_PLATFORM", "WAYLAND_DISPLAY"} +
                                                  (c.display.isEmpty() ? QStringList{"DISPLAY"} : QStringList{});
        ASSERT_TRUE(server.start({}, unset));
        QByteArray told;
        EXPECT_TRUE(waitFor([&] {
            told += server.standardError();
            return told.contains("Сервис 1: последовательный порт");
        })) << told.toStdString();
        server.sendSignal(SIGTERM);
        EXPECT_EQ(server.waitForExit(), 0);
        told += server.standardError();
        EXPECT_EQ(told.contains(line), c.told) << told.toStdString();
        m_servers.clear(); // before its folder goes
    }
}

// What the server gives up is told, with counts, at most once a second: clients' writes beyond
// the bounded table of waiting writes.
TEST_F(QelServerProgram, WritesGivenUpAreTold)
{
    startRig({"--rate", "10"});
    LinkClient writer;
    ASSERT_TRUE(writer.connectTo(m_serverPort));
    // Distinct keys for service 0, which no service takes: more than one client may leave waiting,
    // in two requests, the second after the answer to the first.
    for (std::uint32_t half = 0; half < 2; ++half) {
        std::vector<qel::stc_qel_msg> writes;
        for (std::uint32_t i = half * 2500; i < (half + 1) * 2500; ++i)
            writes.push_back({(i << 8) | 0x01u, i});
        writer.send(writes);
        ASSERT_FALSE(writer.request().empty());
    }
    QByteArray told;
    EXPECT_TRUE(waitFor([&] {
        told += m_servers.front()->standardError();
        return told.contains("QelServer: Записей клиентов отброшено за секунду: 904 (всего 904; ожидают не более "
                             "4096 от клиента и 32768 всего)");
    })) << told.toStdString();
}

// The hub of a virtual bus whose reader stops, as a hub whose process hangs on its way in: its
// sockets take what their small buffers hold and no more, while a device's frame still goes out
// to every client every few milliseconds.
class StalledHub {
public:
    StalledHub()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int small = 4096; // inherited by the accepted sockets: little waits in the system
        ::setsockopt(m_listener, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) == 0 && ::listen(m_listener, 8) == 0 &&
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
        m_feeder = std::thread([this] { feed(); });
    }
    ~StalledHub()
    {
        stopFeeding();
        for (const int fd : m_clients)
            ::close(fd);
        ::close(m_listener);
    }
    quint16 port() const { return m_port; }
    std::size_t clients() const { return m_clientCount; }
    // Reads every connection to its end (or until it stays quiet for quietMs) and counts the
    // frames sent on the bus: whole lines "can0:<id>#<flags>#<data>".
    std::uint64_t framesReadToTheEnd(int quietMs)
    {
        stopFeeding();
        std::uint64_t frames = 0;
        for (const int fd : m_clients) {
            std::string text;
            char buffer[1 << 16];
            for (pollfd p{fd, POLLIN, 0}; ::poll(&p, 1, quietMs) > 0; p.revents = 0) {
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n <= 0)
                    break;
                text.append(buffer, static_cast<std::size_t>(n));
                std::size_t start = 0;
                for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
                    if (text.compare(start, 5, "can0:") == 0 && text.find('#', start) < end)
                        ++frames;
                text.erase(0, start);
            }
        }
        return frames;
    }

private:
    void feed()
    {
        const std::string line = "5##640001000000\n"; // device 5, parameter 100, value 1
        while (!m_stop) {
            for (pollfd p{m_listener, POLLIN, 0}; ::poll(&p, 1, 0) > 0; p.revents = 0) {
                m_clients.push_back(::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC));
                m_clientCount = m_clients.size();
            }
            for (const int fd : m_clients)
                ::send(fd, line.data(), line.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    void stopFeeding()
    {
        m_stop = true;
        if (m_feeder.joinable())
            m_feeder.join();
    }

    int m_listener = -1;
    quint16 m_port = 0;
    std::vector<int> m_clients; // the feeder's until it stops
    std::atomic<std::size_t> m_clientCount{0};
    std::atomic<bool> m_stop{false};
    std::thread m_feeder;
};

// The last total a line of the server's standard error gave for what.
std::uint64_t lastTotal(const QByteArray& told, const QString& what)
{
    const QRegularExpression total(what + QStringLiteral(" за секунду: \\d+ \\(всего (\\d+)"));
    std::uint64_t last = 0;
    for (auto it = total.globalMatch(QString::fromUtf8(told)); it.hasNext();)
        last = it.next().captured(1).toULongLong();
    return last;
}

// With the bus's hub stalled, every client write ends on the bus or counted as given up, also
// those still waiting in the server or in the bus layer when it ends.
TEST_F(QelServerProgram, EveryWriteEndsOnTheBusOrGivenUpWhileTheBusStalls)
{
    StalledHub hub;
    ASSERT_NE(hub.port(), 0);
    m_serverPort = freePort();
    ServerProcess& server = addServer(m_dir, serverIni(m_serverPort, {canService(1, hub.port())}));
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(server.waitUntilListening(m_serverPort));
    ASSERT_TRUE(waitFor([&] { return hub.clients() > 0; }));

    // Distinct keys of service 1 from a few clients, more than the bus layer and the system hold,
    // in requests of the most writes the server keeps waiting for a client, each after the answer
    // to the one before.
    constexpr std::uint32_t kWriters = 4;
    constexpr std::uint32_t kPerWriter = 60000;
    constexpr std::uint32_t kPerRequest = 4096;
    std::vector<std::unique_ptr<LinkClient>> writers;
    for (std::uint32_t w = 0; w < kWriters; ++w) {
        writers.push_back(std::make_unique<LinkClient>());
        ASSERT_TRUE(writers.back()->connectTo(m_serverPort));
    }
    for (std::uint32_t from = 0; from < kPerWriter; from += kPerRequest) {
        for (std::uint32_t w = 0; w < kWriters; ++w) {
            std::vector<qel::stc_qel_msg> writes;
            for (std::uint32_t i = w * kPerWriter + from; i < w * kPerWriter + std::min(from + kPerRequest, kPerWriter);
                 ++i)
                writes.push_back({qel::makeDataKey(0, 1, i & 0xFF, i >> 8), i});
            writers[w]->send(writes);
        }
        // An answer comes once the server has worked on all its writer sent.
        for (const auto& writer : writers)
            ASSERT_FALSE(writer->request(20000).empty());
    }
    QByteArray told;
    server.sendSignal(SIGTERM);
    ASSERT_EQ(server.waitForExit(), 0);
    told += server.standardError();

    const std::uint64_t onTheBus = hub.framesReadToTheEnd(2000);
    const std::uint64_t refused = lastTotal(told, QStringLiteral("Сервис 1: шина не приняла записей"));
    const std::uint64_t givenUp = lastTotal(told, QStringLiteral("Записей клиентов отброшено"));
    std::printf("written %u: on the bus %llu, refused %llu, given up %llu\n", kWriters * kPerWriter,
                static_cast<unsigned long long>(onTheBus), static_cast<unsigned long long>(refused),
                static_cast<unsigned long long>(givenUp));
    EXPECT_GT(refused, 0u) << "the stalled bus held writes back";
    EXPECT_EQ(onTheBus + refused + givenUp, std::uint64_t(kWriters) * kPerWriter) << told.toStdString();
}

// However the window was used, a termination signal ends the program as "Выход" does.
TEST_F(QelServerProgram, EverySignalEndsTheServerAfterItsWindowWasShown)
{
    m_hubPort = freePort();
    m_sim = std::make_unique<Simulator>(m_hubPort, kCounters);
    ASSERT_TRUE(m_sim->start());
    for (int round = 0; round < 3; ++round) {
        for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
            SCOPED_TRACE(testing::Message() << "round " << round << " signal " << signal);
            const quint16 port = freePort();
            const TempDir dir("qelserver-signal");
            ServerProcess server(dir, "[SERVER]\r\nPORT=" + std::to_string(port) + "\r\nSHOW=1\r\n" +
                                          canService(1, m_hubPort));
            ASSERT_TRUE(server.start({"--show"}));
            ASSERT_TRUE(server.waitUntilListening(port));
            LinkClient client;
            ASSERT_TRUE(client.connectTo(port));
            ASSERT_FALSE(client.request().empty()) << "its event loop runs, the window shown before it";
            server.sendSignal(signal);
            EXPECT_EQ(server.waitForExit(), 0);
        }
    }
}

TEST_F(QelServerProgram, StopsCleanlyOnTermination)
{
    startRig(kCounters);
    LinkClient client;
    ASSERT_TRUE(client.connectTo(m_serverPort));
    ASSERT_FALSE(client.request().empty());
    m_servers.front()->terminate();
    EXPECT_EQ(m_servers.front()->waitForExit(), 0);
    EXPECT_TRUE(client.collect(500).isEmpty());
    EXPECT_NE(client.socket().state(), QAbstractSocket::ConnectedState);
}

} // namespace
