// The bootloader_sim program as a process: its ready line, its link, an answer through it, its
// transcript file, its end on SIGTERM and its exit code for a bad argument.
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace sim::bootloader {
namespace {

TEST(ProgramTest, AnswersTheIdentificationOnItsLinkUntilTerminated)
{
    testsupport::TempDir dir("bootloader-sim");
    const std::string link = dir.file("line");
    const std::string transcript = dir.file("transcript.txt");
    QProcess program;
    program.start(BOOTLOADER_SIM_PATH, {"--link", QString::fromStdString(link), "--transcript",
                                        QString::fromStdString(transcript), "--ident", "C5"});
    ASSERT_TRUE(program.waitForStarted(5000));
    // The line may already be buffered from the wait for the start; waitForReadyRead alone would
    // then wait for output beyond it and time out.
    ASSERT_TRUE(program.canReadLine() || program.waitForReadyRead(5000));
    const std::string ready = QString::fromUtf8(program.readLine()).trimmed().toStdString();
    ASSERT_EQ(ready.rfind("READY ", 0), 0u) << ready;
    // Both paths are links, so canonical resolves them to the device before they are compared;
    // substr(6) drops "READY ".
    EXPECT_EQ(std::filesystem::canonical(ready.substr(6)), std::filesystem::canonical(link))
        << "the link reaches the line it names";

    const int pc = ::open(link.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(pc, 0);
    termios tio{};
    // In line mode the terminal would hold back the answer until a newline, and the identification
    // byte comes without one.
    ASSERT_EQ(::tcgetattr(pc, &tio), 0);
    ::cfmakeraw(&tio);
    ASSERT_EQ(::tcsetattr(pc, TCSANOW, &tio), 0);
    const std::uint8_t zero = 0;
    ASSERT_EQ(::write(pc, &zero, 1), 1);
    pollfd answer{pc, POLLIN, 0};
    ASSERT_EQ(::poll(&answer, 1, 5000), 1);
    std::uint8_t ident = 0;
    EXPECT_EQ(::read(pc, &ident, 1), 1);
    EXPECT_EQ(ident, 0xC5);
    ::close(pc);

    program.terminate();
    ASSERT_TRUE(program.waitForFinished(5000));
    // terminate sends SIGTERM; a normal exit with code 0 shows that the program took it as input
    // and left serve, rather than dying by the signal.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    // symlink_status looks at the link itself, so a link left dangling would still be found.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link))) << "the link goes with it";
    std::ifstream lines(transcript);
    std::string first;
    EXPECT_TRUE(std::getline(lines, first));
    EXPECT_EQ(first, "IDENTIFY");
}

TEST(ProgramTest, ABadArgumentEndsItWithTheUsage)
{
    QProcess program;
    // The option is known but parseFault has no such name, so main ends in its usage branch before
    // it makes a line.
    program.start(BOOTLOADER_SIM_PATH, {"--fail", "nothing"});
    ASSERT_TRUE(program.waitForFinished(5000));
    EXPECT_EQ(program.exitCode(), 2);
    EXPECT_TRUE(program.readAllStandardError().startsWith("usage: bootloader_sim"));
}

} // namespace
} // namespace sim::bootloader
