// The controller_sim program as a process: its command line, its ready lines, both transports.
#include "sim/controller/testing/CanClient.h"
#include "sim/controller/testing/PcSerialPort.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

namespace sim::controller {
namespace {

TEST(ProgramTest, ServesAPseudoTerminalAndTheBusUntilTerminated)
{
    QProcess program;
    program.start(CONTROLLER_SIM_PATH, {"--variant", "2", "--baud", "115200", "--serial", "--node", "40", "--can",
                                        QString::fromStdString(testsupport::processBusName())});
    ASSERT_TRUE(program.waitForStarted(5000));
    std::string slave;
    bool ready = false;
    // Reading stops at READY or after three lines, so the pty line has to come before READY to be
    // seen.
    for (int line = 0; line < 3 && !ready; ++line) {
        // Lines already buffered are checked first: waitForReadyRead waits for new data, and would
        // time out if several lines had arrived together.
        ASSERT_TRUE(program.canReadLine() || program.waitForReadyRead(5000));
        const QString text = QString::fromUtf8(program.readLine()).trimmed();
        if (text.startsWith("pty "))
            slave = text.mid(4).toStdString();
        ready = text == "READY"; // as every simulator says it
    }
    ASSERT_TRUE(ready);
    ASSERT_FALSE(slave.empty());

    testing::PcSerialPort pc(slave, 115200);
    EXPECT_EQ(testing::pcExchange(pc, {16}), (Bytes{0, 0, 5}));
    // Both identifiers contain the node number given by --node: 0x628 towards the controller and
    // 0x5A8 back.
    testing::CanClient can(0x600 + 40, 0x580 + 40);
    // In CANopen terms this is an expedited write of one byte, 0x10, to object 0x1025 subindex 1,
    // and 0x60 confirms it.
    EXPECT_EQ(can.ask({0x2F, 0x25, 0x10, 0x01, 0x10, 0, 0, 0})[0], 0x60);

    // On Unix this sends SIGTERM. The program has to handle it and return from main, since death
    // by the signal would be reported as a crash exit and the summary would be lost.
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(5000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(program.readAllStandardOutput().contains("requests 2"));
}

TEST(ProgramTest, RefusesABadCommandLine)
{
    QProcess program;
    program.start(CONTROLLER_SIM_PATH, {"--serial", "--baud", "1234"});
    ASSERT_TRUE(program.waitForFinished(5000));
    EXPECT_EQ(program.exitCode(), 2);
    EXPECT_TRUE(program.readAllStandardError().contains("--baud"));
}

} // namespace
} // namespace sim::controller
