// The clock is never moved here: clock_settime and timedatectl are stand-ins.
#include "platform/system/HostClock.h"

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace platform {
namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

// A stand-in for timedatectl: writes its arguments, one a line, beside itself, says what it is
// told on stderr and exits with the status it is told.
std::string standIn(const TempDir& dir, int status, const std::string& stderrText = {})
{
    // The text becomes the format of a shell printf within single quotes, so it must hold no
    // single quote, percent sign or backslash. The arguments land in the script's own path with
    // ".args" added.
    std::string path = dir.write("timedatectl", "#!/bin/sh\n"
                                                "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\n"
                                                "printf '" +
                                                    stderrText + "' >&2\nexit " + std::to_string(status) + "\n");
    // Without the execute permission the script could not be started as a program.
    fs::permissions(path, fs::perms::owner_all);
    return path;
}

// The file's lines without their line ends; empty when the file cannot be opened.
std::vector<std::string> lines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> all;
    for (std::string line; std::getline(in, line);)
        all.push_back(line);
    return all;
}

TEST(HostClockTest, OnlyRealLocalTimesExist)
{
    struct Case {
        LocalMinute time;
        bool exists;
    };
    // 29 February exists in 2024 but not in 2023. 24:00, 23:60 and the months 0 and 13 are values
    // mktime would move into another hour, day or year, so the comparison of the fields must turn
    // them down.
    const Case cases[] = {
        {{2024, 2, 29, 12, 0}, true},  {{2023, 2, 29, 12, 0}, false},  {{2024, 2, 30, 12, 0}, false},
        {{2024, 4, 31, 0, 0}, false},  {{2024, 12, 31, 23, 59}, true}, {{2024, 5, 1, 24, 0}, false},
        {{2024, 5, 1, 23, 60}, false}, {{2024, 13, 1, 0, 0}, false},   {{2024, 0, 1, 0, 0}, false},
        {{2000, 1, 1, 0, 0}, true},
    };
    for (const Case& c : cases) {
        // Element 1 is the date as text, which names the failing case.
        SCOPED_TRACE(timedatectlArguments(c.time)[1]);
        EXPECT_EQ(localEpochOf(c.time).has_value(), c.exists);
    }
    EXPECT_EQ(timedatectlArguments({2024, 2, 9, 7, 5}), (std::vector<std::string>{"set-time", "2024-02-09 07:05:00"}));
}

TEST(HostClockTest, TheClockIsSetDirectlyWhenAllowed)
{
    std::vector<std::time_t> set;
    // The path leads to no program, so a wrong turn to timedatectl would fail the test instead of
    // touching the clock.
    HostClock clock("/nonexistent/timedatectl", [&](std::time_t s) {
        set.push_back(s);
        return 0;
    });
    const LocalMinute at{2024, 2, 29, 13, 5};
    EXPECT_TRUE(clock.setLocalTime(at).ok());
    // Compared with localEpochOf and not with a fixed number, since the seconds depend on the time
    // zone of the machine. The one element also shows that the clock was set just once.
    EXPECT_EQ(set, std::vector<std::time_t>{*localEpochOf(at)});
}

TEST(HostClockTest, WithoutTheRightTimedatectlIsAskedByArgumentVector)
{
    TempDir dir{"host_clock"};
    // EPERM is the one answer that sends setLocalTime on to timedatectl.
    const auto refused = [](std::time_t) { return EPERM; };
    HostClock clock(standIn(dir, 0), refused);
    EXPECT_TRUE(clock.setLocalTime({2024, 2, 29, 13, 5}).ok());
    // Two lines show that the date and the time travel as one argument, although a space stands
    // between them.
    EXPECT_EQ(lines(dir.file("timedatectl.args")), (std::vector<std::string>{"set-time", "2024-02-29 13:05:00"}));

    HostClock denied(standIn(dir, 1, "Access denied"), refused);
    const SystemResult result = denied.setLocalTime({2024, 3, 1, 0, 0});
    EXPECT_FALSE(result.ok());
    // What the script wrote on stderr must reach the caller within the error.
    EXPECT_NE(result.error.find("Access denied"), std::string::npos) << result.error;

    // No program of that name exists, so the start itself fails and not the exit status.
    HostClock missing(dir.file("none"), refused);
    EXPECT_FALSE(missing.setLocalTime({2024, 3, 1, 0, 0}).ok());
}

TEST(HostClockTest, AnInvalidTimeOrAnotherRefusalTriesNothingFurther)
{
    TempDir dir{"host_clock_invalid"};
    int calls = 0;
    HostClock clock(standIn(dir, 0), [&](std::time_t) {
        ++calls;
        return EINVAL;
    });
    EXPECT_FALSE(clock.setLocalTime({2024, 5, 1, 24, 0}).ok());
    // 24:00 would roll over to 2 May, so it is turned down before the realtime function is called.
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(clock.setLocalTime({2024, 5, 1, 12, 0}).ok());
    // The valid time gets as far as the realtime function, whose EINVAL ends the attempt.
    EXPECT_EQ(calls, 1);
    // The script would have left this file had it run in either attempt.
    EXPECT_FALSE(fs::exists(dir.file("timedatectl.args")));
}

} // namespace
} // namespace platform
