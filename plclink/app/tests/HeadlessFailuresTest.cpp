// The program as a script runs it, without a display (offscreen), against the controller simulator on
// a pseudo-terminal: every way a command can fail ends the run by itself, with exit code 1 and its
// reason on standard error. Each row runs in a folder of its own, a few at once; the time each took
// is printed, since a run that merely ends is not yet one a script can wait for.
#include "plclink/app/tests/SignedApplication.h"
#include "plclink/image/files/H86Writer.h"
#include "plclink/testing/ServicesOnSim.h"
#include "sim/controller/ControllerSim.h"
#include "testsupport/ChildProgram.h"
#include "testsupport/TempDir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace plclink;
using test::identityKey;
using test::kServiceDownload;
using test::plainController;

constexpr int kComPort = 3;
constexpr int kClosedComPort = 7; // names a device that does not exist
constexpr std::uint8_t kServiceLogin = 1;
constexpr std::uint8_t kServiceGetCrcSum = 207;
constexpr std::uint8_t kServiceUploadProgram = 208;
constexpr std::uint8_t kServiceReset = 19;
constexpr std::uint8_t kServiceToBootloader = 205;
constexpr std::uint8_t kServiceToBootstraploader = 206;
constexpr std::uint8_t kServiceClearStatistic = 213;
constexpr std::uint8_t kServiceSetRs232Baudrate = 214;
constexpr std::uint8_t kServiceSetCanBaudrate = 215;
constexpr std::uint8_t kServiceFunctionBlock = 220;
constexpr std::uint16_t kStatusNoService = 50;
constexpr std::uint16_t kStatusWrongPassword = 112;
constexpr char kPassword[] = "secret";

// What a run without a display may take at most: a script waits no longer.
constexpr int kScriptBoundMs = 10000;
// A silent controller is asked again at every serial rate and in the other protocol, each try with its
// own time-out (about 18 s in all on RS232 at 57600 bps); the run says so before it waits.
constexpr int kLoginRetriesBoundMs = 40000;
constexpr char kLoginRetriesTold[] = "PlcLink: no answer to the login; trying the other serial rates";
// A failed download resets the controller hard, whose answer may take the long operations' minute once
// the controller acknowledged the request.
constexpr char kHardResetTold[] =
    "PlcLink: the controller's answer to the hard reset, once it acknowledged the request, may take up to 60 s\n";
constexpr int kRowsAtOnce = 4;

// The signed application in a download file with the identity given.
std::string applicationFile(std::uint32_t base, const std::string& identity)
{
    return H86FileText(test::signedApplication(), base, 32, identity);
}

// A file in a folder this process cannot write: the folder each row makes read-only, or for root,
// whom no mode stops, the system's own.
constexpr char kLockedFolder[] = "locked";
std::string unwritablePath()
{
    return ::geteuid() == 0 ? std::string("/sys/up.h86") : std::string(kLockedFolder) + "/up.h86";
}

using Configure = std::function<void(sim::controller::ControllerConfig&)>;
using Arm = std::function<void(sim::controller::ControllerSim&)>;

struct Row {
    std::string kind;
    QStringList arguments;
    std::vector<std::string> told; // each on standard error
    Configure configure = {};
    Arm arm = {};
    std::optional<std::uint8_t> cutAt = std::nullopt; // the link goes once this service was asked for
    int boundMs = kScriptBoundMs;
    std::optional<std::uint8_t> neverAsked = std::nullopt; // a service the failure must keep from the controller
    bool fallsSilent = false;                              // at cutAt the controller stops answering and the line stays
};

struct Outcome {
    const Row* row = nullptr;
    bool ended = false;
    int exitCode = -1;
    double seconds = 0;
    std::string errors;
    bool configWritten = false;
    bool neverAskedWasAsked = false;
};

QStringList onPort(int port, QStringList words)
{
    words.prepend("/COM=" + QString::number(port));
    words.prepend("/RS232");
    return words;
}

sim::controller::Faults silence()
{
    sim::controller::Faults faults;
    faults.silent = true;
    return faults;
}

// One row under way: its folder, its controller and the program.
class RowRun {
public:
    explicit RowRun(const Row& row) : m_row(row)
    {
        sim::controller::ControllerConfig config = plainController();
        if (row.configure)
            row.configure(config);
        m_controller = std::make_unique<sim::controller::ControllerSim>(config);
        EXPECT_TRUE(m_controller->startSerial());
        if (row.arm)
            row.arm(*m_controller);
        if (row.cutAt)
            m_controller->model().setUnanswered(*row.cutAt, true);

        const std::uint32_t base = m_controller->model().memoryLayout().userProgram.base;
        m_folder.write("app.h86", applicationFile(base, identityKey(plainController())));
        m_folder.write("wrong.h86", applicationFile(base, "OTHER  V9.9.9.9 "));
        const std::filesystem::path locked = m_folder.path() / kLockedFolder;
        std::filesystem::create_directory(locked);
        std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        testsupport::placeProgram(PLCLINK_BIN, m_folder.path().string());

        QProcessEnvironment environment = testsupport::childEnvironment(m_folder.path().string());
        environment.insert("QEL_COM" + QString::number(kComPort), QString::fromStdString(m_controller->slavePath()));
        environment.insert("QEL_COM" + QString::number(kClosedComPort),
                           QString::fromStdString((m_folder.path() / "no-such-tty").string()));
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString((m_folder.path() / "config").string()));
        m_program.setProcessEnvironment(environment);
        m_program.setWorkingDirectory(QString::fromStdString(m_folder.path().string()));
        m_program.start(
            QString::fromStdString((m_folder.path() / std::filesystem::path(PLCLINK_BIN).filename()).string()),
            row.arguments);
        m_clock.start();
    }
    ~RowRun() { m_controller->stop(); }

    // Cuts the link once the row's service was asked for; an outcome once the program ended or ran
    // past its bound (then killed).
    std::optional<Outcome> poll()
    {
        if (m_row.cutAt && !m_cut && askedFor(*m_row.cutAt)) {
            if (m_row.fallsSilent)
                m_controller->model().setFaults(silence());
            else
                m_controller->stop();
            m_cut = true;
        }
        const bool ended = m_program.state() == QProcess::NotRunning;
        if (!ended && m_clock.elapsed() < m_row.boundMs)
            return std::nullopt;
        Outcome outcome;
        outcome.row = &m_row;
        outcome.seconds = static_cast<double>(m_clock.elapsed()) / 1000;
        outcome.ended = ended;
        if (!ended) {
            m_program.kill();
            m_program.waitForFinished(5000);
        }
        outcome.exitCode = m_program.exitStatus() == QProcess::NormalExit ? m_program.exitCode() : -1;
        outcome.errors = m_program.readAllStandardError().toStdString();
        outcome.configWritten = std::filesystem::exists(m_folder.path() / "DOWNLOAD.CFG");
        outcome.neverAskedWasAsked = m_row.neverAsked && askedFor(*m_row.neverAsked);
        return outcome;
    }

private:
    bool askedFor(std::uint8_t code) const
    {
        return std::ranges::any_of(m_controller->model().requests(),
                                   [code](const auto& r) { return !r.bytes.empty() && r.bytes[0] == code; });
    }

    const Row& m_row;
    testsupport::TempDir m_folder{"plclink_headless"};
    std::unique_ptr<sim::controller::ControllerSim> m_controller;
    QProcess m_program;
    QElapsedTimer m_clock;
    bool m_cut = false;
};

std::vector<Outcome> runRows(const std::vector<Row>& rows)
{
    std::deque<const Row*> waiting;
    for (const Row& row : rows)
        waiting.push_back(&row);
    std::vector<std::unique_ptr<RowRun>> running;
    std::vector<Outcome> outcomes;
    while (!waiting.empty() || !running.empty()) {
        while (running.size() < kRowsAtOnce && !waiting.empty()) {
            running.push_back(std::make_unique<RowRun>(*waiting.front()));
            waiting.pop_front();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        for (auto it = running.begin(); it != running.end();) {
            if (std::optional<Outcome> outcome = (*it)->poll()) {
                outcomes.push_back(std::move(*outcome));
                it = running.erase(it);
            } else {
                ++it;
            }
        }
        QThread::msleep(2);
    }
    return outcomes;
}

// Every row: a failure kind and the words it applies to. Each program runs in its folder, with COM3 the
// simulator and COM7 a device that is not there; the simulator holds no file system, a password or
// answers nothing where the row says so.
std::vector<Row> failureRows()
{
    std::vector<Row> rows;
    const auto add = [&rows](Row row) { rows.push_back(std::move(row)); };
    const auto withPassword = [](sim::controller::ControllerConfig& c) { c.password = kPassword; };
    const auto safetyController = [](sim::controller::ControllerConfig& c) { c.name = "QM9SIM C167"; };
    const auto withoutFileSystem = [](sim::controller::ControllerConfig& c) { c.fileSystem = false; };
    const auto silent = [](sim::controller::ControllerSim& controller) { controller.model().setFaults(silence()); };

    // The longest rows go first: a silent controller is asked again at every rate and in the other
    // protocol.
    for (const char* word : {"/DOWNLOAD", "/VERIFY", "/UPLOAD", "/IDENTITY", "/RUN", "/DOWNLOADFILE"})
        add({"silent controller",
             onPort(kComPort, {"/F=app.h86", word}),
             {kLoginRetriesTold, "DOWNLOAD: Communication Error\n"},
             {},
             silent,
             std::nullopt,
             kLoginRetriesBoundMs});
    // The reset logs in once only; an unanswered one is the link's failure. The hard reset's minute is
    // told, but its request goes unacknowledged, so the minute never starts.
    for (const char* word : {"/RESET0", "/RESET2"}) {
        std::vector<std::string> told{"DOWNLOAD: Communication Error\n",
                                      std::string("PlcLink: command failed: ") + word + "\n"};
        if (word == std::string("/RESET2"))
            told.push_back(kHardResetTold);
        add({"silent controller", onPort(kComPort, {word}), told, {}, silent});
    }

    // A line that stays while the controller falls silent: a request it does not acknowledge fails at
    // the acknowledge's time, also the CRC read-back's and the hard reset's, whose minute is told.
    add({"silent during /DOWNLOAD",
         onPort(kComPort, {"/F=app.h86", "/DOWNLOAD"}),
         {kHardResetTold, "DOWNLOAD: Download failed\n"},
         {},
         {},
         kServiceDownload,
         kScriptBoundMs,
         std::nullopt,
         true});

    for (const char* word : {"/DOWNLOAD", "/VERIFY", "/DOWNLOADFILE"})
        add({"missing file", onPort(kComPort, {"/F=NOFILE.H86", word}), {"File not found: ", "NOFILE.H86"}});
    for (const char* word : {"/ADDCHECKSUMANYFILE", "/ADDCHECKSUM"})
        add({"missing file", {"/F=NOFILE.H86", word}, {"File not found: ", "NOFILE.H86"}});

    // Told once, though the logout and the retries after the failed login would each try the port.
    for (const char* word :
         {"/DOWNLOAD", "/VERIFY", "/UPLOAD", "/IDENTITY", "/RUN", "/STOP", "/RESET0", "/TOBOOTLOADER",
          "/TOBOOTSTRAPLOADER", "/DOWNLOADFILE", "/UPLOADFILE", "/CLEARSTATISTICS1", "/SETCANBAUDRATE=250",
          "/SETRS232BAUDRATE=115200", "/FUNCTIONBLOCK=FB(INT:5)", "/WRITEBYTE,F194,12"})
        add({"port that does not open",
             onPort(kClosedComPort, {"/F=app.h86", word}),
             {"DOWNLOAD: Com Port Error: ", "no-such-tty\n"}});

    // A preset answer answers questions only: the port's warning still ends the run.
    add({"port that does not open",
         onPort(kClosedComPort, {"/AUTOANSWER=OK", "/F=app.h86", "/VERIFY"}),
         {"DOWNLOAD: Com Port Error: ", "no-such-tty\n"}});

    add({"unknown word", onPort(kComPort, {"/IDENTITY", "/BOGUS"}), {"PlcLink: unknown command word /BOGUS\n"}});
    // Before the first action word too: no window stays open that no one can use.
    add({"unknown word", onPort(kComPort, {"/BOGUS", "/IDENTITY"}), {"PlcLink: unknown command word /BOGUS\n"}});
    add({"unknown word", onPort(kComPort, {"/F=app.h86", "/DOWNLAOD"}), {"PlcLink: unknown command word /DOWNLAOD\n"}});

    add({"missing command file",
         onPort(kComPort, {"/CF=NOFILE.TXT", "/IDENTITY"}),
         {"DOWNLOAD: Command file not found: NOFILE.TXT\n", "PlcLink: no command was run\n"}});

    add({"refused request",
         onPort(kComPort, {"/F=up.h86", "/UPLOAD"}),
         {"DOWNLOAD: Wrong password\n", "DOWNLOAD: Upload failed\n"},
         withPassword});
    // A service the controller refuses: its warning names a refused password, else the link's failure.
    struct Refused {
        QStringList words;
        std::uint8_t code;
    };
    const Refused refusedServices[] = {
        {{"/CLEARSTATISTICS1"}, kServiceClearStatistic},
        {{"/SETCANBAUDRATE=250"}, kServiceSetCanBaudrate},
        {{"/SETRS232BAUDRATE=115200"}, kServiceSetRs232Baudrate},
        {{"/FUNCTIONBLOCK=FB(INT:5)"}, kServiceFunctionBlock},
        {{"/TOBOOTLOADER"}, kServiceToBootloader},
        {{"/TOBOOTSTRAPLOADER"}, kServiceToBootstraploader},
        {{"/RESET0"}, kServiceReset},
    };
    for (const Refused& refused : refusedServices)
        for (const std::uint16_t status : {kStatusNoService, kStatusWrongPassword})
            add({"refused with " + std::to_string(status),
                 onPort(kComPort, refused.words),
                 {status == kStatusWrongPassword ? "DOWNLOAD: Wrong password\n" : "DOWNLOAD: Communication Error\n"},
                 {},
                 [code = refused.code, status](sim::controller::ControllerSim& c) {
                     c.model().setRefusal(code, status);
                 }});
    add({"refused with 112",
         onPort(kComPort, {"/F=up.h86", "/UPLOAD"}),
         {"DOWNLOAD: Wrong password\n", "DOWNLOAD: Upload failed\n"},
         {},
         [](sim::controller::ControllerSim& c) { c.model().setRefusal(kServiceUploadProgram, kStatusWrongPassword); }});
    for (const QStringList& words :
         {QStringList{"/IDENTITY", "/WRITEBYTE,F194,12"}, QStringList{"/WRITEBYTE,F194,12", "/IDENTITY"}})
        add({"refused request",
             onPort(kComPort, words),
             {"DOWNLOAD: Write Byte failed at F194h: wrong password\n",
              "PlcLink: command failed: /WRITEBYTE,F194,12\n"},
             withPassword});
    add({"refused request",
         onPort(kComPort, {"/F=app.h86", "/DOWNLOADFILE"}),
         {"DOWNLOAD: Download failed\n"},
         withoutFileSystem});
    add({"refused request",
         onPort(kComPort, {"/F=notes.txt", "/UPLOADFILE"}),
         {"DOWNLOAD: File not available\n"},
         withoutFileSystem});

    // No one answers the question of a download without CRC to a safety controller: nothing goes.
    add({"unanswered question",
         onPort(kComPort, {"/NOCRC", "/F=app.h86", "/DOWNLOAD"}),
         {"Continue?\n", "PlcLink: the question above needs an answer, which /AUTOANSWER=YES or /AUTOANSWER=NO gives"},
         safetyController,
         {},
         std::nullopt,
         kScriptBoundMs,
         kServiceDownload});

    add({"wrong identity", onPort(kComPort, {"/F=wrong.h86", "/DOWNLOAD"}), {"DOWNLOAD: Wrong Identity\n"}});

    // The preset answer No ends the download before anything goes, and the run names the question.
    add({"question answered No",
         onPort(kComPort, {"/NOCRC", "/AUTOANSWER=NO", "/F=app.h86", "/DOWNLOAD"}),
         {"PlcLink: the question \"Note! Download without CRC checksum. No monitoring of the data transfer! "
          "Continue?\" was answered NO by /AUTOANSWER\n"},
         safetyController,
         {},
         std::nullopt,
         kScriptBoundMs,
         kServiceDownload});

    // The uploaded file cannot be written: the warning names it and the system's reason.
    const auto withApplication = [](sim::controller::ControllerSim& c) {
        c.model().loadApplication(test::signedApplication());
    };
    add({"upload not written",
         onPort(kComPort, {"/F=" + QString::fromStdString(unwritablePath()), "/UPLOAD"}),
         {"up.h86 could not be written: Permission denied\n", "DOWNLOAD: Upload failed\n"},
         {},
         withApplication});
    add({"upload not written",
         onPort(kComPort, {"/F=" + QString(296, 'a') + ".h86", "/UPLOAD"}),
         {".h86 could not be written: File name too long\n", "DOWNLOAD: Upload failed\n"},
         {},
         withApplication});

    // A memory map cut short is no map: the download blames it, not the file, and sends nothing.
    add({"memory map cut short",
         onPort(kComPort, {"/F=app.h86", "/DOWNLOAD"}),
         {"DOWNLOAD: The controller's memory map could not be read\n"},
         {},
         [](sim::controller::ControllerSim& c) { c.model().setMapResponseLength(10); },
         std::nullopt,
         kScriptBoundMs,
         kServiceDownload});

    add({"cut link",
         onPort(kComPort, {"/F=app.h86", "/DOWNLOAD"}),
         {"DOWNLOAD: Download failed\n"},
         {},
         {},
         kServiceDownload});
    add({"cut link",
         onPort(kComPort, {"/F=app.h86", "/VERIFY"}),
         {"DOWNLOAD: Verify failed\n"},
         {},
         {},
         kServiceGetCrcSum});
    add({"cut link",
         onPort(kComPort, {"/F=app.h86", "/VERIFY"}),
         {"PlcLink: the line went away"},
         {},
         {},
         kServiceLogin});
    add({"cut link",
         onPort(kComPort, {"/F=up.h86", "/UPLOAD"}),
         {"DOWNLOAD: Upload failed\n"},
         {},
         {},
         kServiceUploadProgram});
    return rows;
}

std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

TEST(HeadlessFailuresTest, EveryFailureEndsTheRunSoonWithExitOneAndSaysWhy)
{
    const std::vector<Row> rows = failureRows();
    const std::vector<Outcome> outcomes = runRows(rows);
    ASSERT_EQ(outcomes.size(), rows.size());
    std::printf("%-24s %7s %4s  %s\n", "failure", "seconds", "exit", "command line");
    for (const Outcome& o : outcomes) {
        const std::string line = o.row->arguments.join(' ').toStdString();
        std::printf("%-24s %7.2f %4d  %s\n", o.row->kind.c_str(), o.seconds, o.exitCode, line.c_str());
        SCOPED_TRACE(o.row->kind + ": " + line);
        EXPECT_TRUE(o.ended) << "still running after " << o.row->boundMs << " ms";
        EXPECT_EQ(o.exitCode, 1);
        // Each failure is told, and told once.
        for (const std::string& text : o.row->told)
            EXPECT_EQ(occurrences(o.errors, text), 1u) << "\"" << text << "\" in\n" << o.errors;
        EXPECT_FALSE(o.configWritten) << "an action run writes no configuration";
        EXPECT_FALSE(o.neverAskedWasAsked) << "the controller was asked for service " << int(*o.row->neverAsked);
    }
}

} // namespace
