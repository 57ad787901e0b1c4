/*
 * Feeds argument lists to parseCommandLine and checks both outcomes: a filled SimOptions, or no
 * options with the error flag and a message. The first test passes many options at once and looks
 * up each value in the configuration, the faults or the refusals. The second goes through lists
 * that must be refused, and then checks that asking for help is not counted as an error.
 */
#include "sim/controller/CommandLine.h"

#include <gtest/gtest.h>

namespace sim::controller {
namespace {

TEST(CommandLineTest, OptionsReachTheConfigurationAndTheFaults)
{
    // The list has no --serial, yet the serial side is expected to be on. The repeated --refuse
    // must add up: 3:112 and 243:50 both end in the map, the number before the colon being the
    // key.
    const auto parsed =
        parseCommandLine({"--variant",  "3",        "--baud",     "28800",        "--node",     "7",
                          "--pty-link", "/tmp/x",   "--password", "abc",          "--no-block", "--split",
                          "4:10",       "--cut-at", "12",         "--file-flash", "100,50",     "--drop-final-ack",
                          "2",          "--refuse", "3:112",      "--refuse",     "243:50"});
    ASSERT_TRUE(parsed.options) << parsed.message;
    const SimOptions& o = *parsed.options;
    EXPECT_EQ(o.config.variant, 3);
    EXPECT_EQ(o.config.baud, 28800u);
    EXPECT_EQ(o.config.nodeId, 7);
    EXPECT_TRUE(o.serial);
    EXPECT_EQ(o.ptyLink, "/tmp/x");
    EXPECT_EQ(o.config.password, "abc");
    EXPECT_FALSE(o.config.blockTransfers);
    EXPECT_EQ(o.faults.splitChunk, 4u);
    EXPECT_EQ(o.faults.splitPauseMs, 10u);
    EXPECT_EQ(o.faults.cutResponseAtByte, 12u);
    EXPECT_EQ(o.faults.dropFinalAcks, 2);
    EXPECT_EQ(o.fileFlashChain, (std::vector<std::uint32_t>{100, 50}));
    EXPECT_EQ(o.refusals, (std::map<std::uint8_t, std::uint16_t>{{3, 112}, {243, 50}}));
}

TEST(CommandLineTest, BadInputIsAClearError)
{
    // Rows with another option besides --serial fail through that option alone. 256:0 is one past
    // the largest key a byte can hold, and --can lacks its value.
    const std::vector<std::vector<std::string>> bad = {
        {"--serial", "--variant", "4"},
        {"--serial", "--baud", "12345"},
        {"--serial", "--node", "x"},
        {"--serial", "--split", "4"},
        {"--can"},
        {"--serial", "--bogus"},
        {},
        {"--serial", "--file-flash", "1,x"},
        {"--serial", "--refuse", "3"},
        {"--serial", "--refuse", "256:0"},
        {"--serial", "--refuse", "3:x"},
    };
    for (const auto& args : bad) {
        const auto parsed = parseCommandLine(args);
        EXPECT_FALSE(parsed.options);
        EXPECT_TRUE(parsed.error);
        EXPECT_FALSE(parsed.message.empty());
    }
    EXPECT_FALSE(parseCommandLine({"--help"}).error);
}

} // namespace
} // namespace sim::controller
