// tools/bench over benches of its own: shell scripts listed in a build folder's benches.txt.
#include "testsupport/TempDir.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// The exit code starts at -1, which no case expects, so a run that did not finish in time fails
// its case.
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
    // A file written through a stream is not executable, and the script has to be started as a
    // program.
    std::filesystem::permissions(bench, std::filesystem::perms::owner_all);
    // An env line sets a variable for the benchmarks, and a bench line gives the path of one to
    // run.
    build.write("benches.txt", "env QEL_FAKE=set\nbench " + bench + "\n");
    QProcess run;
    // Both streams go into one text, so a failed check prints errors along with figures.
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
    // The verdict comes from the form of the lines and the exit code, not from how good a figure
    // is: a ratio of 0.01 passes. 'no virtual CAN hub' has no digit and fails the run although the
    // script exits with 0, and a script's exit code 3 comes back as 1.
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
        // Holds for failing cases too: the output shows the command, with the --short that the
        // runner passed.
        EXPECT_NE(run.out.find("fake_bench --short"), std::string::npos) << run.out;
    }
}

// A tree that built only the programs lists benchmarks it never built: none runs, and the failure
// names them and how to build them.
TEST(BenchRun, BenchmarksThatAreNotBuiltAreNamedBeforeAnyRuns)
{
    const testsupport::TempDir build("tools_bench_unbuilt");
    // This one could run and would print 'ran 1', so the empty standard output checked at the end
    // shows that the missing two stopped it as well.
    const std::string bench = build.write("built_bench", "#!/bin/sh\necho 'ran 1'\n");
    std::filesystem::permissions(bench, std::filesystem::perms::owner_all);
    build.write("benches.txt", "bench " + bench + "\nbench " + build.file("server/bench/qelserver_bench") + "\nbench " +
                                   build.file("plclink/bench/h86_bench") + "\n");
    QProcess run;
    // The streams stay separate here, because the message is expected on standard error and
    // nothing on standard output.
    run.start(QEL_SOURCE_DIR "/tools/bench", {QString::fromStdString(build.path().string())});
    ASSERT_TRUE(run.waitForFinished(30000));
    EXPECT_EQ(run.exitCode(), 1);
    const std::string err = run.readAllStandardError().toStdString();
    const std::string dir = build.path().string();
    // The missing ones are named by file name without their folders, in the order listed, and the
    // same names serve as build targets in the suggested command.
    EXPECT_NE(err.find("2 of 3 benchmarks are not built in " + dir + ": qelserver_bench h86_bench"), std::string::npos)
        << err;
    EXPECT_NE(err.find("cmake --build " + dir + " --target qelserver_bench h86_bench"), std::string::npos) << err;
    EXPECT_EQ(run.readAllStandardOutput().toStdString(), "") << "no benchmark ran";
}

TEST(BenchRun, ABuildWithoutBenchmarksFails)
{
    // The folder stays empty, without even a benches.txt, and that must count as a failure rather
    // than as a run with nothing to do.
    const testsupport::TempDir build("tools_bench_none");
    QProcess run;
    run.start(QEL_SOURCE_DIR "/tools/bench", {QString::fromStdString(build.path().string())});
    ASSERT_TRUE(run.waitForFinished(30000));
    EXPECT_EQ(run.exitCode(), 1);
    EXPECT_TRUE(run.readAllStandardError().contains("no benchmarks listed"));
}

} // namespace
