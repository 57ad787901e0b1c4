/*
 * Starts real shell scripts through HostSystem and reads back what they were given. A script
 * records its argument count and arguments in a file beside itself, and the test waits for that
 * file, because a detached start returns before the script has run. The same recorder takes the
 * place of systemctl, so powering off and restarting are checked without happening.
 */
#include "platform/system/HostSystem.h"

#include "testsupport/EventWait.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace platform {
namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

// A script that, once it ran, leaves beside itself the number of its arguments and each of
// them on a line of its own (written whole, so a reader never sees half of it).
std::string recordingScript(const TempDir& dir, const std::string& name)
{
    // The record is written under a temporary name and then renamed, so it appears complete or not
    // at all. The count on the first line tells no arguments ("0") from one empty argument ("1"
    // and an empty line).
    std::string path = dir.write(name, "#!/bin/sh\n"
                                       "{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; }"
                                       " > \"$0.tmp\" && mv \"$0.tmp\" \"$0.args\"\n");
    fs::permissions(path, fs::perms::owner_all);
    return path;
}

// The lines the script at path wrote, once it wrote them.
std::vector<std::string> recordedRun(const std::string& path)
{
    const std::string record = path + ".args";
    if (!testsupport::waitFor([&] { return fs::exists(record); }, 5000))
        return {"never ran"};
    std::ifstream in(record);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(HostSystemTest, StartProgramHandsOverEachArgumentAsItIs)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"none", {}},
        {"what a shell would change", {"", "a b", "$HOME", "*", "'q'\"", "; echo x", "Запуск 1"}},
    };
    TempDir dir("system_test");
    HostSystem host;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a script of its own, so one cannot read the other's record. The second
        // name also puts spaces into the program's path.
        const std::string script = recordingScript(dir, std::string(c.name) + ".bat");
        const SystemResult started = host.startProgram(script, c.args);
        EXPECT_TRUE(started.ok()) << started.error;
        // The count comes first, as in the record: "0" alone for the first case, "7" and seven
        // lines for the second.
        std::vector<std::string> want{std::to_string(c.args.size())};
        want.insert(want.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(recordedRun(script), want);
    }
}

TEST(HostSystemTest, ProgramThatCannotStartIsReportedByPath)
{
    TempDir dir("system_test");
    const std::string notExecutable = dir.write("plain.bat", "#!/bin/sh\n");
    // Readable but not executable, which stops the start even for the superuser.
    fs::permissions(notExecutable, fs::perms::owner_read | fs::perms::owner_write);
    HostSystem host;
    // Three ways to fail: no such file, a file without the execute permission, and a folder.
    for (const std::string& path : {dir.file("missing.bat"), notExecutable, dir.path().string()}) {
        SCOPED_TRACE(path);
        const SystemResult started = host.startProgram(path, {"x"});
        EXPECT_FALSE(started.ok());
        EXPECT_NE(started.error.find(path), std::string::npos) << started.error;
    }
}

TEST(HostSystemTest, PowerOffAndRestartAskSystemctl)
{
    TempDir dir("system_test");
    const std::string systemctl = recordingScript(dir, "systemctl");
    HostSystem host(systemctl);

    EXPECT_TRUE(host.powerOff().ok());
    EXPECT_EQ(recordedRun(systemctl), (std::vector<std::string>{"1", "poweroff"}));
    // Without this the next wait would end at once on the old record and read "poweroff" again.
    fs::remove(systemctl + ".args");
    EXPECT_TRUE(host.restart().ok());
    EXPECT_EQ(recordedRun(systemctl), (std::vector<std::string>{"1", "reboot"}));

    // A missing systemctl must show as a failed start for both requests.
    HostSystem without(dir.file("no-systemctl"));
    EXPECT_FALSE(without.powerOff().ok());
    EXPECT_FALSE(without.restart().ok());
}

} // namespace
} // namespace platform
