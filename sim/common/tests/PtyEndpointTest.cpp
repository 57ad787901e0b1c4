// The simulators' pseudo-terminal end: the line stays up between the other side's opens, and the
// paths to the slave device live exactly as long as the endpoint.
#include "sim/common/PtyEndpoint.h"

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

TEST(PtyEndpoint, LineStaysUpAfterTheOtherSideClosesIt)
{
    sim::PtyEndpoint pty;
    const int slave = ::open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    ::close(slave);
    pollfd master{pty.master(), POLLIN, 0};
    ASSERT_GE(::poll(&master, 1, 0), 0);
    EXPECT_FALSE(master.revents & POLLHUP);
    EXPECT_EQ(::write(pty.master(), "x", 1), 1);
}

TEST(PtyEndpoint, LinkReplacesWhatWasThereAndGoesWithTheEndpoint)
{
    testsupport::TempDir dir("sim_common");
    const std::string link = dir.write("port", "stale file");
    {
        sim::PtyEndpoint pty(link);
        ASSERT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(fs::read_symlink(link), pty.devicePath());
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
}

// The system numbers a new pseudo-terminal with the lowest free number, so the device of one that
// just ended is at once another's; a program reopening a path it was given must not reach that one.
TEST(PtyEndpoint, ThePathHandedOutEndsWithTheEndpoint)
{
    std::string handedOut;
    {
        sim::PtyEndpoint pty;
        handedOut = pty.slavePath();
        EXPECT_NE(handedOut, pty.devicePath());
        const int slave = ::open(handedOut.c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(slave, 0);
        ::close(slave);
    }
    sim::PtyEndpoint next;
    EXPECT_LT(::open(handedOut.c_str(), O_RDWR | O_NOCTTY), 0);
    EXPECT_FALSE(fs::exists(fs::path(handedOut).parent_path()));
}

TEST(PtyEndpoint, LinkThatCannotBeMadeIsReported)
{
    testsupport::TempDir dir("sim_common");
    const std::string link = dir.file("missing/port");
    sim::PtyEndpoint pty;
    EXPECT_FALSE(pty.makeLink(link));
    try {
        sim::PtyEndpoint linked(link);
        FAIL() << "the link was made";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), ("cannot make the link " + link).c_str());
    }
}

} // namespace
