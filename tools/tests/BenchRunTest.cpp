// tools/bench over benches of its own: shell scripts listed in a build folder's benches.txt.
#include "testsupport/TempDir.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

struct BenchResult {
    int exitCode = -1;
    std::string out;
};

// tools/bench over a build folder whose one benchmark is the script; it sees the listed
// environment.
BenchResult benchRun(const std::string& script)
{
    const testsupport::TempDir build("tools_bench");
    const std::string bench = build.write("fake_bench", "#!/bin/sh\n" + script);
    std::filesystem::permissions(bench, std::filesystem::perms::owner_all);
    build.write("benches.txt", "env QEL_FAKE=set\nbench " + bench + "\n");
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QEL_SOURCE_DIR "/tools/bench", {QString::fromStdString(build.path().string())});
    if (!run.waitForFinished(30000))
        return {};
    return {run.exitCode(), run.readAll().toStdString()};
}

TEST(BenchRun, FailsOnAFailedLineALineWithoutAFigureOrAnErrorNeverOnTheFigures)
{
    struct Case {
        const char* name;
        const char* script;
        int want;
    };
    const Case cases[] = {
        {"figures, however poor", "echo 'RS232 57600  1 x 5 B/s  0.1% of the limit'; echo '  ratio 0.01'", 0},
        {"the listed environment and --short", "[ \"$QEL_FAKE $1\" = 'set --short' ] && echo 'ok 1'", 0},
        {"a line that failed", "echo 'CAN  1 x 9 B/s'; echo 'RS232 57600 FAILED at exchange 1'", 1},
        {"a line without a figure", "echo 'load: 3 ms'; echo 'no virtual CAN hub'", 1},
        {"no output", "true", 1},
        {"an error exit", "echo 'ratio 1.5'; exit 3", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BenchResult run = benchRun(c.script);
        EXPECT_EQ(run.exitCode, c.want) << run.out;
        EXPECT_NE(run.out.find("fake_bench --short"), std::string::npos) << run.out;
    }
}

TEST(BenchRun, ABuildWithoutBenchmarksFails)
{
    const testsupport::TempDir build("tools_bench_none");
    QProcess run;
    run.start(QEL_SOURCE_DIR "/tools/bench", {QString::fromStdString(build.path().string())});
    ASSERT_TRUE(run.waitForFinished(30000));
    EXPECT_EQ(run.exitCode(), 1);
    EXPECT_TRUE(run.readAllStandardError().contains("no benchmarks listed"));
}

} // namespace
