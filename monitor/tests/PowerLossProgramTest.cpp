// Power loss with the monitor itself: JomMonitor records through its file page from the first
// second and is killed with SIGKILL at random moments; each start goes on with the same operation.
// Whatever it leaves must be whole or torn only in its last record, and the operation file may lack
// only the second in progress that the black box already holds.
#include "monitor/core/records/BlackBoxRing.h"
#include "monitor/testing/ModelIni.h"
#include "monitor/testing/RecordsFixture.h"
#include "monitor/testing/TestApp.h"
#include "testsupport/ChildProgram.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestPorts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <thread>

namespace monitor {
namespace {

namespace fs = std::filesystem;
using records::BlackBoxFile;
using records::stc_storage_record;
using records::StorageStamp;
using records::test::readRecords;
using records::test::recordCount;
using records::test::WholeOrTornInLast;

// Upper limit in milliseconds on the wait for a run's first new record, so it covers the whole
// start of the program; a slower start fails the test.
constexpr int kStartMs = 20000;

// The directory iterator throws when the folder is missing, so the polling below checks for the
// folder first. The order of the paths is unspecified, and index 0 means something only once the
// size is known to be 1.
std::vector<std::string> operationFiles(const fs::path& folder)
{
    std::vector<std::string> paths;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".jom")
            paths.push_back(entry.path().string());
    return paths;
}

// Records are compared by time and date alone; their values play no part in this test.
StorageStamp stampOf(const stc_storage_record& record) { return {record.Time, record.Date}; }

TEST(PowerLossProgram, KilledWhileRecordingLeavesWholeFilesAndGoesOnWithTheSameOperation)
{
    test::testApp<QCoreApplication>();
    testsupport::TempDir dir("monitor_power_loss");
    const fs::path base = dir.path() / "base";
    const std::string ini = dir.writeWindows1251(
        "JomMonitor.ini", "[PATHS]\r\nBASE_DIR=" + base.string() +
                              "\r\n[SERVER_1]\r\nADDR=127.0.0.1\r\nPORT=" + std::to_string(testsupport::freePort()) +
                              "\r\n[JOM_SERVER]\r\nPORT=" + std::to_string(testsupport::freePort()) + "\r\n" +
                              test::floatParams(1, 6, qel::epRecorded));
    const fs::path ops = base / "JomMonitor" / "Operations";
    const std::string box0 = BlackBoxFile((base / "JomMonitor" / "StorageData").string(), 0);
    // A new seed for each execution varies the kill moments; the trace prints it on a failure, so
    // the same delays can be drawn again.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> killAfterMs(0, 2000);

    std::string operation;
    // Records read after the previous run. It is empty in the first run, so there a single record
    // already ends the wait.
    std::vector<stc_storage_record> before;
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        testsupport::ChildProgram monitor;
        ASSERT_TRUE(monitor.start(JOMMONITOR_BIN, {"--ini", QString::fromStdString(ini), "--record"},
                                  testsupport::childEnvironment(dir.path().string())));
        // Recording has begun once this run added a record.
        ASSERT_TRUE(test::waitFor(
            [&] {
                // The order matters: listing needs the folder, and index 0 needs exactly one file.
                return fs::is_directory(ops) && operationFiles(ops).size() == 1 &&
                       recordCount(operationFiles(ops)[0]) > before.size();
            },
            kStartMs));
        std::this_thread::sleep_for(std::chrono::milliseconds(killAfterMs(random)));
        monitor.kill();

        const std::vector<std::string> files = operationFiles(ops);
        ASSERT_EQ(files.size(), 1u) << "each start goes on with the unsaved operation";
        // The first run fixes the path; later runs must come back to that same file.
        if (run == 0)
            operation = files[0];
        EXPECT_EQ(files[0], operation);
        EXPECT_TRUE(WholeOrTornInLast(operation));
        EXPECT_TRUE(WholeOrTornInLast(box0));

        const std::vector<stc_storage_record> records = readRecords(operation);
        // Strictly more records than before also makes the comparison below valid, since
        // std::equal reads as many elements from the second range as the first one has, and back()
        // needs a record.
        ASSERT_GT(records.size(), before.size());
        EXPECT_TRUE(std::equal(before.begin(), before.end(), records.begin(), [](const auto& a, const auto& b) {
            return stampOf(a) == stampOf(b);
        })) << "the earlier runs' records stay as they were";
        const std::vector<stc_storage_record> box = readRecords(box0);
        ASSERT_GE(box.size(), records.size());
        const StorageStamp last = stampOf(records.back());
        // If the operation ends at second 10, the box may end at 10, or at 11 with 10 just before
        // it.
        EXPECT_TRUE(last == stampOf(box.back()) || last == stampOf(box[box.size() - 2]))
            << "the operation lacks at most the second the black box wrote last";
        // Carried over, so the next run must keep these records and add at least one.
        before = records;
    }
}

} // namespace
} // namespace monitor
