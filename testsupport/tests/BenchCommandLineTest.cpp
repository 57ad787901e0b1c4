/*
 * Checks how BenchOptions reads a benchmark's command line and how givenPortFree reports a held
 * port. The tests hand their arguments to parse(), which builds an argv from them. Accepted lines
 * are compared with a table, while lines that end the program run as death tests, in a child
 * process whose exit code and standard error are matched.
 */
#include "testsupport/BenchOptions.h"
#include "testsupport/TestPorts.h"

#include <QTcpServer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <unistd.h>

namespace testsupport {
namespace {

struct Parsed {
    std::vector<std::string> args;
    bool isShort;
    double seconds;
    std::vector<double> requests;
    std::string operand;
};

BenchOptions parse(std::vector<std::string> args, std::string_view operand = "FOLDER", std::string_view about = {})
{
    // The program name goes in before any pointer is taken, since inserting moves the strings and
    // would leave earlier pointers dangling.
    args.insert(args.begin(), "bench");
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    return BenchOptions(static_cast<int>(argv.size()), argv.data(), {"--seconds", "--request"}, operand, about);
}

TEST(BenchOptionsTest, ShortNumbersAndTheOperandInAnyOrder)
{
    // A repeated --seconds keeps the last value (3, then 0.5, gives 0.5), while a repeated
    // --request keeps each one in order (100, 5000). The 20 in rows without --seconds is the
    // default that the test passes to number().
    const Parsed cases[] = {
        {{}, false, 20, {}, ""},
        {{"--short"}, true, 20, {}, ""},
        {{"--seconds", "3", "--short"}, true, 3, {}, ""},
        {{"--seconds", "3", "--seconds", "0.5"}, false, 0.5, {}, ""},
        {{"--request", "100", "--request", "5000"}, false, 20, {100, 5000}, ""},
        {{"/dev/shm", "--short"}, true, 20, {}, "/dev/shm"},
        {{"--short", "CAN", "--request", "7"}, true, 20, {7}, "CAN"},
    };
    for (const Parsed& c : cases) {
        const BenchOptions options = parse(c.args);
        const std::string what = c.args.empty() ? "(none)" : c.args.front() + " ...";
        EXPECT_EQ(options.isShort(), c.isShort) << what;
        EXPECT_EQ(options.number("--seconds", 20), c.seconds) << what;
        EXPECT_EQ(options.numbers("--request"), c.requests) << what;
        EXPECT_EQ(options.operand(), c.operand) << what;
    }
}

TEST(BenchOptionsTest, AnArgumentItDoesNotTakeEndsTheBenchWithCode2)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In turn: an unknown option, a missing number, a word for a number, a second operand, and a
    // number with text after it.
    const std::vector<std::string> bad[] = {
        {"--long"}, {"--seconds"}, {"--seconds", "soon"}, {"a", "b"}, {"--request", "1x"},
    };
    for (const auto& args : bad)
        EXPECT_EXIT(parse(args), testing::ExitedWithCode(2), "options: --short --seconds N --request N \\[FOLDER\\]")
            << args.front();
    // With no operand name given, a bare word is refused too.
    EXPECT_EXIT(parse({"CAN"}, {}), testing::ExitedWithCode(2), "CAN is not an option");
}

// --help is no bad option: what the bench measures and its options, on standard output (sent to
// standard error here, where the death test reads), and exit code 0.
TEST(BenchOptionsTest, HelpTellsWhatTheBenchMeasuresAndItsOptions)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto help = [](const char* arg, std::string_view about) {
        // Flushed before standard output is redirected, so that text buffered earlier does not end
        // up in the output being matched.
        std::fflush(stdout);
        ::dup2(2, 1);
        parse({"--short", arg}, "FOLDER", about);
    };
    EXPECT_EXIT(help("--help", "Times the loads."), testing::ExitedWithCode(0),
                "Times the loads.\nusage: bench --short --seconds N --request N \\[FOLDER\\]\n");
    EXPECT_EXIT(help("-h", {}), testing::ExitedWithCode(0), "usage: bench --short");
}

// A bench's figures name the build they come from, so that a sanitizer build's are not taken for the code's.
TEST(BenchOptionsTest, TheBuildIsNamed)
{
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_STREQ(kBenchBuild, "sanitizer build");
#else
    EXPECT_STRNE(kBenchBuild, "sanitizer build");
#endif
}

TEST(GivenPortFreeTest, NoPortAndAFreeOneAreFreeAHeldOneIsTold)
{
    EXPECT_TRUE(givenPortFree(0, "QelServer's"));
    EXPECT_TRUE(givenPortFree(freePort(), "QelServer's"));
    // The holder listens until the test ends, so the port is still taken when givenPortFree probes
    // it.
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(givenPortFree(holder.serverPort(), "QelServer's"));
    // rfind from position 0 can match only at the start, so 0 means the message begins with this
    // text. The system's reason after it is left unchecked.
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind(
                  "QelServer's port " + std::to_string(holder.serverPort()) + " cannot be opened: ", 0),
              0u);
}

} // namespace
} // namespace testsupport
