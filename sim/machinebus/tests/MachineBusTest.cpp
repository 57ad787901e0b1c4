/*
 * Checks the bus simulator at two levels. The first cases call the frame and channel functions
 * directly and compare exact bits, without a bus. The later ones start the built program,
 * MACHINEBUS_SIM_BIN, and judge it from outside by exit code and printed text. Between them they
 * pin the exit codes scripts can rely on: 0 for a normal end, 1 for a bus that does not open, 2
 * for bad arguments.
 */
#include "sim/machinebus/DeviceFrames.h"
#include "sim/machinebus/MachineChannels.h"
#include "testsupport/ChildProgram.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestPorts.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <string>
#include <sys/wait.h>

namespace {

// The device is the identifier and the six data bytes are little-endian: parameter 100 is 0x0064,
// sent as 64 00, and the value goes out lowest byte first. Comparing whole frames covers the flags
// and the length too.
TEST(DeviceFrames, MeasurementLayout)
{
    const auto f = sim::measurementFrame(0x5A, 100, 0x12345678u);
    EXPECT_EQ(f, (platform::can::CanFrame{0x5A, false, false, 6, {0x64, 0x00, 0x78, 0x56, 0x34, 0x12}}));
}

TEST(DeviceFrames, OnlyWholeWritesToDevicesAreWrites)
{
    using platform::can::CanFrame;
    struct Case {
        const char* name;
        CanFrame frame;
        std::optional<sim::DeviceWrite> want;
    };
    // A write's identifier is 0x400 plus the device, so 0x40A is device 10, 0x4FF is the last one,
    // 255, and 0x500 is already outside. Six bytes are needed; of eight, the last two are ignored,
    // so bytes 3 to 6 give 0x06050403.
    const Case cases[] = {
        {"write to device 10", {0x40A, false, false, 6, {0x64, 0, 1, 0, 0, 0}}, sim::DeviceWrite{10, 100, 1}},
        {"eight bytes", {0x4FF, false, false, 8, {1, 2, 3, 4, 5, 6, 7, 8}}, sim::DeviceWrite{255, 0x0201, 0x06050403}},
        {"short", {0x40A, false, false, 5, {0x64, 0, 1, 0, 0}}, std::nullopt},
        {"a measurement", {0x00A, false, false, 6, {}}, std::nullopt},
        {"beyond the write range", {0x500, false, false, 6, {}}, std::nullopt},
        {"extended", {0x40A, true, false, 6, {}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sim::parseWriteFrame(c.frame), c.want);
    }
}

TEST(MachineChannels, ValuesChangeAndWritesFixThem)
{
    auto channels = sim::machineProfile();
    // Has to stop the test here, since front() of an empty vector is undefined.
    ASSERT_FALSE(channels.empty());
    sim::Channel& load = channels.front();
    // The two times matter: a sine of period 10 peaks at 2.5 s and has the same value, rounding
    // aside, at 1 s and 4 s. A new period for the first channel can therefore break this line.
    EXPECT_NE(load.valueAt(1.0), load.valueAt(4.0)) << "the load moves";
    EXPECT_NEAR(std::bit_cast<float>(load.valueAt(0.0)), 120.0f, 1e-3) << "values are single-precision bits";
    // A written value is sent as the raw 32 bits, even on a Float channel: 7 comes back as the
    // integer 7, not as the bits of 7.0f.
    load.written = 7;
    EXPECT_EQ(load.valueAt(1.0), 7u);

    // Two devices with two parameters each give four channels, the last being device 4, parameter
    // 2.
    auto counters = sim::counterDevices({3, 4}, 2);
    ASSERT_EQ(counters.size(), 4u);
    EXPECT_EQ(counters[3].device, 4);
    EXPECT_EQ(counters[3].parameter, 2);
    counters[0].sent = 41;
    EXPECT_EQ(counters[0].valueAt(9.0), 41u) << "a counter channel sends its own send count";
}

} // namespace

namespace {

// Runs the program through the shell, which splits args, and throws its output away. A program
// killed by a signal gives -1, which matches no expected exit code.
int runSimulator(const std::string& args)
{
    const std::string command = std::string(MACHINEBUS_SIM_BIN) + " " + args + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SimulatorCommandLine, BadArgumentsEndWithAnError)
{
    struct Case {
        const char* name;
        const char* args;
    };
    // Apart from the first row, the bare --bogus and the --bus without a value, the rows name a
    // bus, so the check for a missing one cannot be what returns 2.
    const Case cases[] = {
        {"no bus", "--rate 10"},
        {"rate not a number", "--bus tcp://127.0.0.1:1/can0 --rate fast"},
        {"negative duration", "--bus tcp://127.0.0.1:1/can0 --duration -1"},
        {"device beyond 254", "--bus tcp://127.0.0.1:1/can0 --devices 1,300"},
        {"no parameters", "--bus tcp://127.0.0.1:1/can0 --devices 1 --params 0"},
        {"scenario file missing", "--bus tcp://127.0.0.1:1/can0 --scenario /nonexistent/machinebus.ini"},
        {"scenario and counters",
         "--bus tcp://127.0.0.1:1/can0 --scenario " MACHINEBUS_CONFIG_DIR "/machinebus.ini --devices 1"},
        {"unknown option", "--bogus"},
        {"unknown option with a bus", "--bus tcp://127.0.0.1:1/can0 --bogus"},
        {"option without its value", "--bus"},
        {"stray argument", "--bus tcp://127.0.0.1:1/can0 --duration 0.1 can1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(runSimulator(c.args), 2);
    }
}

// A bus that cannot be opened ends it with exit code 1, and the line says whether the plugin
// itself is missing, as QelServer tells it.
TEST(SimulatorCommandLine, UnopenableBusNamesThePlugin)
{
    struct Case {
        const char* plugin;
        const char* bus;
        QByteArray told;
    };
    const Case cases[] = {
        {"nosuchplugin", "can0", "cannot open bus can0: no CAN plugin \"nosuchplugin\" (CANBUS_PLUGIN)\n"},
        {"virtualcan", "nosuchbus",
         "cannot open bus nosuchbus: no such interface or bus for the CAN plugin "
         "\"virtualcan\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plugin);
        QProcess sim;
        QProcessEnvironment environment = testsupport::childEnvironment();
        // Set for the child only; the test's own environment stays as it is.
        environment.insert("CANBUS_PLUGIN", c.plugin);
        sim.setProcessEnvironment(environment);
        // The short duration ends the program by itself should the bus open after all, so the exit
        // code check fails instead of the wait.
        sim.start(MACHINEBUS_SIM_BIN, {"--bus", c.bus, "--duration", "0.1"});
        ASSERT_TRUE(sim.waitForFinished(10000));
        EXPECT_EQ(sim.exitCode(), 1);
        const QByteArray err = sim.readAllStandardError();
        // The expected text includes the line's end, so anything appended to the message fails;
        // other output around it is allowed.
        EXPECT_TRUE(err.contains("machinebus_sim: " + c.told)) << err.constData();
    }
}

// Started by its whole path, it names itself by its name only.
TEST(SimulatorCommandLine, HelpNamesTheProgram)
{
    QProcess sim;
    sim.start(MACHINEBUS_SIM_BIN, {"--help"});
    ASSERT_TRUE(sim.waitForFinished(5000));
    EXPECT_EQ(sim.exitCode(), 0);
    const QByteArray out = sim.readAllStandardOutput();
    EXPECT_TRUE(out.startsWith("Usage: machinebus_sim [options]")) << out.constData();
    EXPECT_FALSE(out.contains(QByteArray(MACHINEBUS_SIM_BIN))) << out.constData();
}

TEST(SimulatorCommandLine, PlaysTheChannelsOfAScenarioFile)
{
    const testsupport::TempDir dir("machinebus_scenario");
    // Parameter 300 needs both bytes of its field. The first channel has no WAVE and so stays
    // constant at 77, which makes its LAST line predictable.
    const QString scenario = QString::fromStdString(
        dir.write("two.ini", "[CHANNEL_1]\r\nDEVICE=9\r\nPARAMETER=300\r\nKIND=INT\r\nBASE=77\r\n"
                             "[CHANNEL_2]\r\nDEVICE=12\r\nPARAMETER=5\r\nKIND=COUNTER\r\n"));

    QProcess sim;
    sim.setProcessEnvironment(testsupport::childEnvironment());
    const QString bus = QString::fromStdString(testsupport::unusedBusName());
    // 200 frames a second for 0.3 s is about 60 frames, enough for both channels to send.
    sim.start(MACHINEBUS_SIM_BIN, {"--bus", bus, "--scenario", scenario, "--rate", "200", "--duration", "0.3"});
    ASSERT_TRUE(sim.waitForFinished(10000));
    const QByteArray out = sim.readAllStandardOutput();
    EXPECT_EQ(sim.exitCode(), 0) << out.constData();
    EXPECT_TRUE(out.contains("READY " + bus.toUtf8() + " channels=2 ")) << out.constData();
    EXPECT_TRUE(out.contains("LAST 9 300 77 ")) << out.constData();
    // The counter's last value depends on how many frames went out, so only device and parameter
    // are compared.
    EXPECT_TRUE(out.contains("LAST 12 5 ")) << out.constData();
}

} // namespace
