// Power loss: a recorder process is killed with SIGKILL at random moments and started again on the
// same folder; whatever it leaves must be whole, or torn only in its last record, and hold every
// second it reported but the one in progress.
#include "monitor/testing/RecordsFixture.h"
#include "testsupport/ChildProgram.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <thread>

namespace monitor::records::test {
namespace {

namespace fs = std::filesystem;

QCoreApplication& app()
{
    static int argc = 1;
    static char name[] = "records_power_loss_test";
    static char* argv[] = {name, nullptr};
    // Kept to the end of the process: destroying it after main() would outlive Qt's own statics.
    static auto* instance = new QCoreApplication(argc, argv);
    return *instance;
}

struct FolderTotals {
    std::uint64_t records = 0; // counted by the headers
    std::size_t files = 0;
};

// Whole or torn in the last record only, and every counted record from a second the recorder made.
void expectWholeOrTornInLast(const std::string& path)
{
    SCOPED_TRACE(path);
    ASSERT_TRUE(WholeOrTornInLast(path));
    for (const stc_storage_record& record : readRecords(path))
        EXPECT_GE(record.Values[0], 1u);
}

FolderTotals checkFolder(const fs::path& folder, std::string_view extension)
{
    FolderTotals totals;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string path = entry.path().string();
        if (entry.path().extension() == extension) {
            expectWholeOrTornInLast(path);
            totals.records += recordCount(path);
            ++totals.files;
        } else if (entry.path().extension() == ".csv") {
            // An export is whole: a header line and one line per record of its file.
            const std::string csv = readBytes(path);
            const std::string jom = fs::path(path).replace_extension(".jom").string();
            EXPECT_EQ(std::size_t(std::count(csv.begin(), csv.end(), '\n')), recordCount(jom) + 1) << path;
        }
    }
    return totals;
}

std::uint64_t countTicks(const QByteArray& output) { return std::uint64_t(output.count("tick ")); }

TEST(PowerLoss, KilledAtRandomMomentsLeavesWholeFilesAndLosesAtMostTheSecondInProgress)
{
    app();
    testsupport::TempDir dir("records_power");
    dir.writeWindows1251("model.ini", modelIniText(numberedParams(1, 20)));
    dir.writeWindows1251("JomMonitor.ini", "[TIMER_INTERVAL]\r\nTOTAL_RECORDS=60\r\n");
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> killAfterMs(0, 250);

    FolderTotals box, ops;
    for (int run = 0; run < 6; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        testsupport::ChildProgram recorder;
        ASSERT_TRUE(recorder.start(RECORDER_BIN, {QString::fromStdString(dir.path().string()), "5", "100", "5"},
                                   testsupport::childEnvironment()));
        ASSERT_TRUE(recorder.waitForOutput("tick 1\n", 20000));
        std::this_thread::sleep_for(std::chrono::milliseconds(killAfterMs(random)));
        recorder.kill();
        const std::uint64_t reported = countTicks(recorder.output());

        const FolderTotals boxNow = checkFolder(dir.path() / "StorageData", ".strg");
        const FolderTotals opsNow = checkFolder(dir.path() / "Operations", ".jom");
        EXPECT_GE(boxNow.records - box.records, reported);
        EXPECT_LE(boxNow.records - box.records, reported + 1);
        EXPECT_GE(opsNow.records - ops.records, reported);
        EXPECT_LE(opsNow.records - ops.records, reported + 1);
        box = boxNow;
        ops = opsNow;
    }
    // The runs went through black-box rotations and operation roll-overs.
    EXPECT_GT(box.files, 1u);
    EXPECT_GT(ops.files, 1u);
}

} // namespace
} // namespace monitor::records::test
