// QelServer as a program with its PCANBasic and serial device services, their simulators on the
// other side and a monitor's client on loopback.
#include "ProcessRig.h"
#include "testsupport/EventWait.h"
#include "testsupport/TestPorts.h"

#include "testsupport/ChildProgram.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <filesystem>

namespace {

using namespace servertest;
using namespace testsupport;

std::uint32_t bitsOf(float value) { return std::bit_cast<std::uint32_t>(value); }

// The values the client gets for key over its requests until done holds or about 10 s pass.
template <typename Done>
void collectValues(LinkClient& client, std::uint32_t key, std::vector<std::uint32_t>& values, Done done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < end) {
        for (const auto& r : client.request(500))
            if (r.Key == key)
                values.push_back(r.Value);
    }
}

TEST(BusServicesProgram, SerialDeviceValuesReachTheMonitorCycleAfterCycle)
{
    testsupport::TempDir dir("qelserver-jom");
    const std::string link = dir.file("jom2780");
    testsupport::ChildProgram device;
    ASSERT_TRUE(device.start(SERIALDEVICE_SIM_BIN, {"--link", QString::fromStdString(link), "--set", "101=-50"},
                             testsupport::childEnvironment()));
    ASSERT_TRUE(device.waitForOutput("READY", 5000));

    const quint16 port = freePort();
    ServerProcess server(dir, serverIni(port, {"[SERVICE_1]\r\nDRIVER=CC_QEL\r\nPORT=\r\n", // passed over
                                               "[SERVICE_2]\r\nDRIVER=SERIAL_JOM16\r\nPORT=" + link + "\r\n"}));
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(server.waitUntilListening(port));
    LinkClient client;
    ASSERT_TRUE(client.connectTo(port));

    // Parameter 100 counts the device's replies: each new value is a new cycle of the service.
    const std::uint32_t countKey = qel::makeDataKey(0, 2, 0xAA, 100);
    std::vector<std::uint32_t> counts;
    const auto started = std::chrono::steady_clock::now();
    collectValues(client, countKey, counts, [&] { return counts.size() >= 6; });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_GE(counts.size(), 6u);
    for (std::size_t i = 1; i < counts.size(); ++i)
        EXPECT_GT(std::bit_cast<float>(counts[i]), std::bit_cast<float>(counts[i - 1])) << "each reply once, in order";
    std::printf("serial device: %zu updates in %.2f s\n", counts.size(), seconds);

    std::vector<std::uint32_t> readings;
    collectValues(client, qel::makeDataKey(0, 2, 0xAA, 101), readings, [&] { return !readings.empty(); });
    ASSERT_FALSE(readings.empty());
    EXPECT_EQ(readings.back(), bitsOf(-50.0f));
}

// A reply of the wrong length gives no values, and is told with counts at most once a second.
TEST(BusServicesProgram, SerialDeviceRepliesOfTheWrongLengthAreTold)
{
    testsupport::TempDir dir("qelserver-jom");
    const std::string link = dir.file("jom2780");
    testsupport::ChildProgram device;
    ASSERT_TRUE(device.start(SERIALDEVICE_SIM_BIN, {"--link", QString::fromStdString(link), "--reply-bytes", "62"},
                             testsupport::childEnvironment()));
    ASSERT_TRUE(device.waitForOutput("READY", 5000));
    const quint16 port = freePort();
    ServerProcess server(dir, serverIni(port, {"[SERVICE_1]\r\nDRIVER=SERIAL_JOM16\r\nPORT=" + link + "\r\n"}));
    ASSERT_TRUE(server.start());
    QByteArray told;
    EXPECT_TRUE(waitFor(
        [&] {
            told += server.standardError();
            return told.contains("QelServer: Сервис 1: ответов устройства неверной длины за секунду: ") &&
                   told.contains("(всего ");
        },
        10000))
        << told.toStdString();
    // About five replies a second, one line for them all.
    waitFor(
        [&] {
            told += server.standardError();
            return false;
        },
        2500);
    EXPECT_LE(told.count("неверной длины"), 4) << told.toStdString();
}

// A serial port that does not open is told as a CAN network is, naming the port and the device it
// names, and tried again until it comes: then its values flow and it is told back in service.
TEST(BusServicesProgram, ASerialPortThatDoesNotOpenIsToldAndTriedAgain)
{
    struct Case {
        const char* port;  // "LINK": the device path itself
        const char* named; // how the line names it
    };
    const Case cases[] = {
        {"LINK", "«LINK»"},
        {"COM7", "«COM7» (LINK)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        testsupport::TempDir dir("qelserver-jom-absent");
        const std::string link = dir.file("jom2780");
        const auto withLink = [&link](std::string text) {
            for (std::size_t at; (at = text.find("LINK")) != std::string::npos;)
                text.replace(at, 4, link);
            return text;
        };
        const quint16 port = freePort();
        ServerProcess server(
            dir,
            serverIni(port, {withLink("[SERVICE_1]\r\nDRIVER=SERIAL_JOM16\r\nPORT=" + std::string(c.port) + "\r\n")}));
        server.setVariable("QEL_COM7", QString::fromStdString(link));
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(server.waitUntilListening(port));
        const QByteArray fault =
            QByteArray::fromStdString(withLink(std::string("QelServer: Сервис 1: последовательный порт ") + c.named +
                                               " не открывается: нет такого устройства; попытки продолжаются\n"));
        QByteArray told;
        EXPECT_TRUE(waitFor([&] {
            told += server.standardError();
            return told.contains(fault);
        })) << told.toStdString();

        testsupport::ChildProgram device;
        ASSERT_TRUE(device.start(SERIALDEVICE_SIM_BIN, {"--link", QString::fromStdString(link), "--set", "101=-50"},
                                 testsupport::childEnvironment()));
        ASSERT_TRUE(device.waitForOutput("READY", 5000));
        LinkClient client;
        ASSERT_TRUE(client.connectTo(port));
        std::vector<std::uint32_t> readings;
        collectValues(client, qel::makeDataKey(0, 1, 0xAA, 101), readings, [&] { return !readings.empty(); });
        EXPECT_FALSE(readings.empty()) << "the service kept trying";
        const QByteArray back =
            QByteArray::fromStdString(withLink("QelServer: Сервис 1: «" + std::string(c.port) + "» снова в работе\n"));
        EXPECT_TRUE(waitFor([&] {
            told += server.standardError();
            return told.contains(back);
        })) << told.toStdString();
        EXPECT_EQ(told.count("не открывается"), 1) << "told once: " << told.toStdString();
        server.terminate();
    }
}

// A server with one PCANBasic channel, 81, on a bus simulator of its own.
class PcanProgram : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_bus.start()); }
    // The library: QEL_PCANBASIC.
    void startServer(const std::string& library)
    {
        m_server.setVariable("QEL_PCANBASIC", QString::fromStdString(library));
        m_server.setVariable("QEL_PCAN81", QString::fromStdString(busName(m_hubPort)));
        ASSERT_TRUE(m_server.start());
        ASSERT_TRUE(m_server.waitUntilListening(m_port));
    }
    // The values the channel delivered for one key, until the first.
    std::vector<std::uint32_t> firstValues()
    {
        LinkClient client;
        EXPECT_TRUE(client.connectTo(m_port));
        std::vector<std::uint32_t> values;
        collectValues(client, qel::makeDataKey(0, 1, 5, 2), values, [&] { return !values.empty(); });
        return values;
    }

    testsupport::TempDir m_dir{"qelserver-pcan"};
    const quint16 m_hubPort = freePort();
    Simulator m_bus{m_hubPort, {"--devices", "5", "--params", "2", "--rate", "200"}};
    const quint16 m_port = freePort();
    ServerProcess m_server{m_dir, serverIni(m_port, {"[SERVICE_1]\r\nDRIVER=PCAN_QEL\r\nPORT=81\r\n"})};
};

TEST_F(PcanProgram, ValuesAndWritesGoThroughTheLibraryNamedInTheSetting)
{
    startServer(PCANBASIC_STANDIN_PATH);
    EXPECT_FALSE(firstValues().empty()) << "the channel was initialised and its messages decoded";
    LinkClient client;
    ASSERT_TRUE(client.connectTo(m_port));
    client.send({{qel::makeDataKey(0, 1, 10, 100), 1}});
    EXPECT_TRUE(m_bus.waitForOutput("WRITE 40A 64 00 01 00 00 00", 5000));
}

// A library that cannot be loaded is told once, naming the service, the file and the system's
// reason, although the service tries again about every second; and told back once it loads.
TEST_F(PcanProgram, AMissingLibraryIsToldOnceAndItsReturnToo)
{
    const std::string library = m_dir.file("libpcanbasic.so");
    startServer(library);
    const QByteArray missing = QByteArray::fromStdString(
        "QelServer: Сервис 1: Не найден файл PCANBasic.dll! «" + library + "» (QEL_PCANBASIC) не загружается: " +
        library + ": cannot open shared object file: No such file or directory; попытки продолжаются\n");
    QByteArray told;
    // Five seconds hold several attempts.
    waitFor(
        [&] {
            told += m_server.standardError();
            return false;
        },
        5000);
    EXPECT_EQ(told.count(missing), 1) << told.toStdString();
    EXPECT_EQ(told.count("PCANBasic"), 1) << told.toStdString();

    std::filesystem::create_symlink(PCANBASIC_STANDIN_PATH, library);
    EXPECT_TRUE(waitFor(
        [&] {
            told += m_server.standardError();
            return told.contains("QelServer: Сервис 1: «81» снова в работе\n");
        },
        10000))
        << told.toStdString();
    EXPECT_FALSE(firstValues().empty()) << "the channel works with the library in place";
}

} // namespace
