// Recording 1,000 channels for 43,200 one-second records (the default TOTAL_RECORDS, so the last
// tick rolls the file over and exports its CSV), then the CSV export of that full file timed on
// its own, against Python's csv module writing the same text.
//   monitor_records_bench [folder]   (default: /dev/shm when present, so the disk's flushes do not
//                                     drown the figures; a disk folder shows what they cost)
//   monitor_records_bench --short [folder]   (300 records: no roll-over, every other figure)
#include "monitor/core/records/OperationFiles.h"
#include "monitor/core/records/Storage.h"
#include "monitor/core/records/format/CsvExport.h"
#include "platform/codepage/Codepage.h"
#include "qel/model/Qelmanager.h"
#include "qel/model/ValueType.h"
#include "testsupport/BenchOptions.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace monitor::records;

constexpr int kChannels = 1000;
constexpr int kRecords = 43'200;

#if defined(__OPTIMIZE__) && !defined(__SANITIZE_ADDRESS__)
constexpr const char* kBuildNote = "";
#else
// Printed in the report's heading, so slow figures from such a build are not taken for real ones.
constexpr const char* kBuildNote = " (sanitizer or unoptimised build: these figures do not count)";
#endif

const char* const kTypes[] = {"FLOAT", "INT16", "UINT8", "UINT32", "BOOL"};

std::string modelText()
{
    std::string text;
    // The types repeat every five channels by id % 5: id 1 is INT16, id 4 BOOL, id 5 FLOAT. The
    // text is UTF-8 here and main converts it to Windows-1251 when it writes the file.
    for (int id = 1; id <= kChannels; ++id)
        text += "[PARAM_" + std::to_string(id) + "]\r\nNAME=Канал \"" + std::to_string(id) +
                "\"\r\nVAL_TYPE=" + kTypes[id % 5] +
                "\r\nVAL_DEC_POINT=2\r\nPDO_SERVICE=1\r\nPDO_PGN=" + std::to_string(id) +
                "\r\nEXTRA=4\r\nUNIT_DEFAULT=бар\r\n";
    return text;
}

// Each channel's value for a second: a slow wave for FLOAT, counters for the others.
std::uint32_t valueAt(const qel::TQelParam& p, int second)
{
    if (p.ValType == qel::vtFloat)
        return qel::bitsFromFloat(float(100.0 * std::sin((second + p.Id) / 600.0)));
    // Channel 3 at second 10 gives 73. The result is not cut here to the width of the channel's
    // type.
    return std::uint32_t(second * 7 + p.Id);
}

// Answers each message with OK at once, so nothing waits for a person during the timed run.
class Answering final : public StorageOperator {
public:
    int show(const StorageMessage&) override { return kAnswerOk; }
};

// A local clock that moves one second per tick from 1 January 2015, so the stamps cross midnight.
class SecondsClock final : public LocalClock {
public:
    // Time moves only when the loop sets seconds, so 43,200 records take as long as the work
    // itself and not twelve hours.
    std::int64_t localMs() const override { return m_start + seconds * 1000; }
    std::int64_t seconds = 0;

private:
    std::int64_t m_start = LocalMsOf({2015, 1, 1, 0, 0, 0, 0});
};

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the Python peer; the seconds it reports for its export, or a negative number.
double runPeer(const std::string& jom, const std::string& csv)
{
    // The peer's standard output goes to a file beside its CSV, and the seconds are read back from
    // there after it exits.
    const std::string out = csv + ".seconds";
    std::vector<std::string> args{"python3", RECORDS_CSV_PEER, jom, csv};
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so args must not change before the spawn. The
    // list ends with a null pointer, as posix_spawnp requires.
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "python3", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // The order matters: a failed spawn leaves no child to wait for, and the exit status has a
    // meaning only after a normal exit.
    if (rc != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1.0;
    return std::atof(readAll(out).c_str());
}

} // namespace

int main(int argc, char** argv)
{
    const testsupport::BenchOptions options(argc, argv, {}, "FOLDER");
    const int records = options.isShort() ? 300 : kRecords;
    const fs::path base = !options.operand().empty() ? fs::path(options.operand())
                          : fs::exists("/dev/shm")   ? fs::path("/dev/shm")
                                                     : fs::temp_directory_path();
    // The process id keeps runs at the same time out of each other's folders.
    const fs::path folder = base / ("records_bench_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "model.ini", std::ios::binary)
        << platform::fromUtf8(modelText(), platform::Codepage::Windows1251);

    qel::TQelManager model;
    model.SetIniFile((folder / "model.ini").string());
    // These pointers do not own the parameters. The model is declared before the storage and so
    // outlives it.
    std::vector<qel::TQelParam*> recorded;
    for (const auto& [id, p] : model.Objects())
        recorded.push_back(p.get());

    SecondsClock clock;
    Answering user;
    TFileStorage storage(recorded,
                         StoragePlace{(folder / "StorageData").string(),
                                      (folder / "Operations").string(),
                                      {(folder / "JomMonitor.cfg").string(), (folder / "JomMonitor.ini").string()},
                                      {}},
                         StorageServices{model, clock, systemFreeSpace(), user});
    // The path is kept now because a roll-over changes the storage's current file. The export
    // below and the roll-over line in the report both need this first one.
    const std::string full = OperationFilePath((folder / "Operations").string(), storage.NewOperation());
    storage.Record();

    const auto recordStart = std::chrono::steady_clock::now();
    for (int second = 1; second <= records; ++second) {
        // The clock and the values are set before Tick(), so a record gets the stamp and the
        // values of the same second. The time for setting 1,000 values is part of the recording
        // figure.
        clock.seconds = second;
        for (qel::TQelParam* p : recorded)
            p->Value = valueAt(*p, second);
        storage.Tick();
        storage.PushHistories();
    }
    const double recordSeconds = secondsSince(recordStart);

    const auto exportStart = std::chrono::steady_clock::now();
    // Exports the first file in a call of its own. In a full run the roll-over's own export falls
    // into the recording time, not into this one.
    const std::string csv = ExportCsv(full);
    const double exportSeconds = secondsSince(exportStart);
    const double csvMb = double(fs::file_size(csv)) / 1e6;
    const double fileMb = double(fs::file_size(full)) / 1e6;

    const std::string peerCsv = (folder / "peer.csv").string();
    const double peerSeconds = runPeer(full, peerCsv);
    // The files are compared byte for byte, outside both timed parts. When the peer failed there
    // is nothing to compare and the result is false.
    const bool same = peerSeconds >= 0 && readAll(peerCsv) == readAll(csv);

    std::printf("records bench in %s%s: %d parameters (%u channels in the files, all in the histories), %d records\n",
                base.c_str(), kBuildNote, kChannels, storage.Channels().count, records);
    // The time per tick is in microseconds: 4.32 s for 43,200 ticks is 100 us. The rate doubles
    // the operation file's size, taking the second file to be as large.
    std::printf("  recording: %.2f s for %d ticks (%.1f us a tick), operation file %.1f MB, %.1f MB/s of both files\n",
                recordSeconds, records, recordSeconds * 1e6 / records, fileMb, 2 * fileMb / recordSeconds);
    std::printf("  rolled over at TOTAL_RECORDS (%d records): %s\n", kRecords,
                storage.OpPath() != full ? "yes, with its CSV" : "no");
    std::printf("  CSV export: %.2f s, %.1f MB of CSV, %.1f MB/s\n", exportSeconds, csvMb, csvMb / exportSeconds);
    // A ratio above 1 means this program's export was faster: 10 s for Python against 2 s here
    // prints 5.0.
    if (peerSeconds >= 0)
        std::printf("  Python csv writer: %.2f s, %.1f MB/s; same text: %s; ratio Python/ours: %.1f\n", peerSeconds,
                    csvMb / peerSeconds, same ? "yes" : "NO", peerSeconds / exportSeconds);
    else
        std::printf("  Python csv writer: could not run python3\n");

    std::error_code ignored;
    // With an error code the removal does not throw, so files that cannot be deleted do not change
    // the bench's result.
    fs::remove_all(folder, ignored);
    // Exit code 1 stands for differing text and also for a peer that could not run, so this bench
    // needs python3 to succeed.
    return same ? 0 : 1;
}
