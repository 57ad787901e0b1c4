// The program as a script runs it, without a display (offscreen), against the controller simulator on
// a pseudo-terminal or a virtual CAN bus: every way a command can fail ends the run by itself, with
// exit code 1 and its reason on standard error. Each row runs in a folder of its own, a few at once;
// the time each took is printed, since a run that merely ends is not yet one a script can wait for.
#include "plclink/app/tests/SignedApplication.h"
#include "plclink/image/files/H86Writer.h"
#include "plclink/testing/ServicesOnSim.h"
#include "sim/controller/ControllerSim.h"
#include "testsupport/ChildProgram.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestPorts.h"

#include "platform/can/CanBus.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace plclink;
using test::identityKey;
using test::kServiceDownload;
using test::plainController;

constexpr int kFirstComPort = 1;
constexpr int kComPort = 3;
constexpr int kClosedComPort = 7; // names a device that does not exist
constexpr int kCanBoard = 9;      // a PCAN-USB adapter, which opens the bus $QEL_CAN_ADAPTER names
constexpr std::uint8_t kServiceLogin = 1;
constexpr std::uint8_t kServiceStop = 4;
constexpr std::uint8_t kServiceReadPlcStatus = 16;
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
// A controller that took the login and then fell silent, the line staying: the failure says so.
constexpr char kStoppedAnswering[] = "PlcLink: the controller stopped answering\n";

// The application signed for the variant in a download file with the identity given.
std::string applicationFile(int variant, std::uint32_t base, const std::string& identity)
{
    return H86FileText(test::signedApplication(variant), base, 32, identity);
}

// A file in a folder this process cannot write: the folder each row makes read-only, or for root,
// whom no mode stops, the system's own.
constexpr char kLockedFolder[] = "locked";
std::string unwritablePath()
{
    return ::geteuid() == 0 ? std::string("/sys/up.h86") : std::string(kLockedFolder) + "/up.h86";
}

std::string fileText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()) : "<none>";
}

// DOWNLOAD.CFG of the program's folder as it stands; a FIFO is not opened, which would wait for a writer,
// and a loop of links is no file.
std::string configText(const std::filesystem::path& folder)
{
    const std::filesystem::path file = folder / "DOWNLOAD.CFG";
    std::error_code error;
    if (std::filesystem::is_regular_file(file, error))
        return fileText(file);
    return std::filesystem::exists(std::filesystem::symlink_status(file, error)) ? "<no regular file>" : "<none>";
}

using Configure = std::function<void(sim::controller::ControllerConfig&)>;
using Arm = std::function<void(sim::controller::ControllerSim&)>;
// Whether the controller falls silent now, from what reached it so far.
using SilentFrom = std::function<bool(const sim::controller::ControllerModel&)>;
// What the row's folder holds besides app.h86 and wrong.h86 before the program starts.
using Prepare = std::function<void(const std::filesystem::path& folder)>;
// What is wrong with the files, or with what the program said, once it ended; empty when nothing is.
using Check = std::function<std::string(const std::filesystem::path& folder, const std::string& errors)>;

// What a refused port says, naming how a device gets its number.
const std::string kPortNumbers = "a port number is 1 to 255 (QEL_COMn names its device, as in QEL_COM1=/dev/ttyUSB0)\n";

// Stands in an argument for the row's folder.
constexpr char kFolderMark[] = "%FOLDER%";

struct Row {
    std::string kind;
    QStringList arguments;
    std::vector<std::string> told = {}; // each on standard error
    Configure configure = {};
    Arm arm = {};
    std::optional<std::uint8_t> cutAt = std::nullopt; // the link goes once this service was asked for
    int boundMs = kScriptBoundMs;
    std::optional<std::uint8_t> neverAsked = std::nullopt; // a service the failure must keep from the controller
    bool fallsSilent = false;                              // at cutAt the controller stops answering and the line stays
    Prepare prepare = {};
    QString startIn = {}; // the folder the program starts from, below the row's (the program's own folder)
    int exitCode = 1;
    Check check = {};
    bool onCan = false;            // the controller on a CAN bus of the row's own, else on COM1 and COM3
    SilentFrom silentFrom = {};    // the controller stops answering at once, the line stays
    bool writesConfig = false;     // a run without an action word keeps its settings in DOWNLOAD.CFG
    bool asAnotherUser = false;    // for root, whom no mode stops, the program runs as nobody
    bool configStaysRoots = false; // as another user: DOWNLOAD.CFG stays root's, in nobody's folder
    // Each argument is a printf format that a shell expands, so it may hand over bytes that are no UTF-8.
    bool printfArguments = false;
    int signal = 0; // sent to the program once signalFrom holds
    SilentFrom signalFrom = {};
    // What is wrong with what reached the controller, once the program ended; empty when nothing is.
    std::function<std::string(const sim::controller::ControllerModel&)> checkController = {};
};

struct Outcome {
    const Row* row = nullptr;
    bool ended = false;
    int exitCode = -1;
    double seconds = 0;
    std::string errors;
    std::string output;
    bool configWritten = false;
    bool neverAskedWasAsked = false;
    std::string fileFaults;
    std::string controllerFaults;
};

QStringList onPort(int port, QStringList words)
{
    words.prepend("/COM=" + QString::number(port));
    words.prepend("/RS232");
    return words;
}

QStringList onCanBus(QStringList words)
{
    words.prepend("/CAN=" + QString::number(kCanBoard));
    return words;
}

// The SDO messages that reached the controller since the last transfer to its bulk object began:
// the program stream of variant 2, the boot project's pieces of variant 3.
std::size_t bulkTransferMessages(const sim::controller::ControllerModel& model)
{
    const std::vector<sim::controller::CanMessage> messages = model.canMessages();
    const auto opensBulkTransfer = [](const sim::controller::CanMessage& m) {
        const std::uint8_t command = m.data.empty() ? 0 : m.data[0];
        return (command == 0x21 || command == 0xC0) && m.data.size() >= 4 && m.data[1] == 0x50 && m.data[2] == 0x1F &&
               m.data[3] == 0x01;
    };
    const auto opening = std::find_if(messages.rbegin(), messages.rend(), opensBulkTransfer);
    return opening == messages.rend() ? 0 : static_cast<std::size_t>(opening - messages.rbegin());
}

// Silent once this many messages of the bulk transfer reached the controller.
SilentFrom silentInBulkTransferAfter(std::size_t messages)
{
    return
        [messages](const sim::controller::ControllerModel& model) { return bulkTransferMessages(model) >= messages; };
}

// Messages of a bulk transfer on CAN, 7 bytes a segment: within its first block of 128 bytes (19
// messages), and within the program stream's third, the first after the two the erase may hold up.
constexpr std::size_t kFirstBlockMessages = 5;
constexpr std::size_t kStreamMessagesPastTheErase = 40;
// A slow bus, on which the table, looking a few times a millisecond or later, still sees the silence
// fall within the block it aims at: a message and its answer take 11 ms.
constexpr std::uint32_t kSlowCanBitrate = 20000;

// On CAN each answer of the bulk object may take the minute of a controller writing its program
// memory, told before the transfer starts; a run whose controller fell silent there ends after it.
constexpr int kBulkAnswerBoundMs = 70000;
constexpr char kProgramMemoryTold[] =
    "PlcLink: each answer while the controller writes its program memory may take up to 60 s\n";
constexpr char kBootProjectTold[] =
    "PlcLink: each answer while the controller writes the boot project may take up to 60 s\n";

// Each CAN row's controller on a hub of its own, so rows run side by side.
std::string busOfItsOwn() { return testsupport::busName(platform::can::CanBus::hostVirtualHubOnFreePort()); }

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
        const std::string bus = row.onCan ? busOfItsOwn() : std::string();
        if (row.onCan)
            EXPECT_TRUE(m_controller->startCan(bus, true, "virtualcan"));
        else
            EXPECT_TRUE(m_controller->startSerial());
        if (row.arm)
            row.arm(*m_controller);
        if (row.cutAt)
            m_controller->model().setUnanswered(*row.cutAt, true);

        const std::uint32_t base = m_controller->model().memoryLayout().userProgram.base;
        m_folder.write("app.h86", applicationFile(config.variant, base, identityKey(plainController())));
        m_folder.write("wrong.h86", applicationFile(config.variant, base, "OTHER  V9.9.9.9 "));
        if (row.prepare)
            row.prepare(m_folder.path());
        m_configBefore = configText(m_folder.path());
        if (row.asAnotherUser && ::geteuid() == 0)
            runAsNobody();
        const std::filesystem::path locked = m_folder.path() / kLockedFolder;
        std::filesystem::create_directory(locked);
        std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        testsupport::placeProgram(PLCLINK_BIN, m_folder.path().string());

        QProcessEnvironment environment = testsupport::childEnvironment(m_folder.path().string());
        // COM1 too: a port word whose value is refused must not fall back on the first port unseen.
        for (const int port : {kFirstComPort, kComPort})
            environment.insert("QEL_COM" + QString::number(port), QString::fromStdString(m_controller->slavePath()));
        environment.insert("QEL_COM" + QString::number(kClosedComPort),
                           QString::fromStdString((m_folder.path() / "no-such-tty").string()));
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString((m_folder.path() / "config").string()));
        if (row.onCan)
            environment.insert("QEL_CAN_ADAPTER", QString::fromStdString(bus));
        m_program.setProcessEnvironment(environment);
        const QString folder = QString::fromStdString(m_folder.path().string());
        m_program.setWorkingDirectory(row.startIn.isEmpty() ? folder : folder + "/" + row.startIn);
        QStringList arguments = row.arguments;
        arguments.replaceInStrings(kFolderMark, folder);
        const QString program =
            QString::fromStdString((m_folder.path() / std::filesystem::path(PLCLINK_BIN).filename()).string());
        if (row.printfArguments)
            m_program.start("/bin/sh", QStringList{"-c",
                                                   "p=$1; shift; n=$#; while [ $n -gt 0 ]; do "
                                                   "set -- \"$@\" \"$(printf \"$1\")\"; shift; n=$((n - 1)); done; "
                                                   "exec \"$p\" \"$@\"",
                                                   "sh", program} +
                                           arguments);
        else
            m_program.start(program, arguments);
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
        if (m_row.silentFrom && !m_cut && m_row.silentFrom(m_controller->model())) {
            m_controller->model().setFaults(silence());
            m_cut = true;
        }
        if (m_row.signal && !m_signalled && m_row.signalFrom(m_controller->model())) {
            ::kill(static_cast<pid_t>(m_program.processId()), m_row.signal);
            m_signalled = true;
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
        outcome.output = m_program.readAllStandardOutput().toStdString();
        outcome.configWritten = configText(m_folder.path()) != m_configBefore;
        outcome.neverAskedWasAsked = m_row.neverAsked && askedFor(*m_row.neverAsked);
        if (m_row.check)
            outcome.fileFaults = m_row.check(m_folder.path(), outcome.errors);
        if (m_row.checkController)
            outcome.controllerFaults = m_row.checkController(m_controller->model());
        return outcome;
    }

private:
    // The row's folder and its DOWNLOAD.CFG become nobody's; the program, readable by all, runs as nobody.
    void runAsNobody()
    {
        constexpr uid_t kNobody = 65534;
        std::vector<std::filesystem::path> nobodys{m_folder.path()};
        if (!m_row.configStaysRoots)
            nobodys.push_back(m_folder.path() / "DOWNLOAD.CFG");
        for (const std::filesystem::path& p : nobodys)
            if (std::filesystem::exists(p)) {
                EXPECT_EQ(::chown(p.c_str(), kNobody, kNobody), 0) << p;
            }
        m_program.setChildProcessModifier([] {
            if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
                ::_exit(127);
        });
    }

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
    bool m_signalled = false;
    std::string m_configBefore;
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

QStringList repeated(const char* word, int count)
{
    QStringList words;
    for (int i = 0; i < count; ++i)
        words << word;
    return words;
}

// job.txt in the row's folder, holding these bytes.
Prepare commandFile(std::string bytes)
{
    return [bytes = std::move(bytes)](const std::filesystem::path& folder) {
        std::ofstream(folder / "job.txt", std::ios::binary) << bytes;
    };
}

// A job that cannot run as written fails before its first command: no word is dropped or taken for
// another unsaid, and nothing reaches the controller.
void appendWordRows(const std::function<void(Row)>& add)
{
    const auto refused = [&add](QStringList words, std::string told, Prepare prepare = {}) {
        Row row{"refused job", std::move(words), {std::move(told), "PlcLink: no command was run\n"}};
        row.neverAsked = kServiceLogin;
        row.prepare = std::move(prepare);
        add(std::move(row));
    };
    refused(onPort(kComPort,
                   QStringList{"/F=app.h86", "/DOWNLOAD", "/VERIFY"} + repeated("/REM", 15) + QStringList{"/RUN"}),
            "PlcLink: More than 20 words on the command line; the first that would not run: /RUN\n");
    refused(repeated("/REM", 19) + QStringList{"/IDENTITY", "/RUN", "/BOGUS"},
            "PlcLink: More than 20 words on the command line; the first that would not run: /RUN\n");
    refused({"/CF=job.txt"}, "/job.txt, line 2: more than one command: /RS232 /COM=3 /IDENTITY\n",
            commandFile("/REM a job\r\n/RS232 /COM=3 /IDENTITY\r\n"));
    for (const char* value : {"0", "-1", "abc", ""})
        refused({"/RS232", QString("/COM=") + value, "/IDENTITY"},
                std::string("PlcLink: /COM cannot take \"") + value + "\": " + kPortNumbers);
    refused(onPort(kComPort, {"/SETRS232BAUDRATE=12345"}),
            "PlcLink: /SETRS232BAUDRATE cannot take \"12345\": the rates are 9600, 19200, 28800, 38400, 57600 and "
            "115200\n");

    // A command file in UTF-8, with a byte-order mark or without, names its files in UTF-8.
    for (const char* mark : {"", "\xEF\xBB\xBF"}) {
        Row row{"command file in UTF-8", {"/CF=job.txt"}, {"PlcLink: File not found: ", "/\xC3\x9Cn\xC3\xAF.h86\n"}};
        row.prepare = commandFile(std::string(mark) + "/F=\xC3\x9Cn\xC3\xAF.h86\r\n/ADDCHECKSUMANYFILE\r\n");
        add(std::move(row));
    }
}

// A controller that falls silent after the login, on RS232 and on CAN: after /RUN or /STOP its
// identity and status are asked six times, each try waiting out both time-outs, which the run tells
// before the repetitions; an upload ends as a download does, saying that the controller stopped
// answering.
void appendStoppedAnsweringRows(const std::function<void(Row)>& add)
{
    constexpr std::uint8_t kServiceGetUserIdentity = 217;
    constexpr char kStatusRetriesTold[] =
        "PlcLink: no status from the controller; asking 5 times more for its identity and status\n";
    const auto slowCan = [](sim::controller::ControllerConfig& c) { c.canBitrate = kSlowCanBitrate; };
    struct Case {
        const char* word;
        std::uint8_t silentAt;
        std::vector<std::string> told;
    };
    const Case cases[] = {
        {"/RUN", kServiceGetUserIdentity, {kStatusRetriesTold, kStoppedAnswering, "PlcLink: Communication Error\n"}},
        {"/STOP", kServiceStop, {kStatusRetriesTold, kStoppedAnswering, "PlcLink: Communication Error\n"}},
        {"/UPLOAD", kServiceUploadProgram, {kStoppedAnswering, "PlcLink: Upload failed\n"}},
    };
    for (const Case& c : cases)
        for (const bool onCan : {false, true}) {
            const QStringList words{"/F=up.h86", c.word};
            add({.kind = std::string("silent after ") + c.word,
                 .arguments = onCan ? onCanBus(words) : onPort(kComPort, words),
                 .told = c.told,
                 .configure = onCan ? Configure(slowCan) : Configure(),
                 .cutAt = c.silentAt,
                 .boundMs = kLoginRetriesBoundMs,
                 .fallsSilent = true,
                 .onCan = onCan});
        }
}

// Every row: a failure kind and the words it applies to. Each program runs in its folder, with COM1 and
// COM3 the simulator and COM7 a device that is not there; the simulator holds no file system, a password or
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
             {kLoginRetriesTold, "PlcLink: Communication Error\n"},
             {},
             silent,
             std::nullopt,
             kLoginRetriesBoundMs});
    // The reset logs in once only; an unanswered one is the link's failure. The hard reset's minute is
    // told, but its request goes unacknowledged, so the minute never starts.
    for (const char* word : {"/RESET0", "/RESET2"}) {
        std::vector<std::string> told{"PlcLink: Communication Error\n",
                                      std::string("PlcLink: command failed: ") + word + "\n"};
        if (word == std::string("/RESET2"))
            told.push_back(kHardResetTold);
        add({"silent controller", onPort(kComPort, {word}), told, {}, silent});
    }

    // A line that stays while the controller falls silent: a request it does not acknowledge fails at
    // the acknowledge's time, also the CRC read-back's and the hard reset's, whose minute is told.
    add({"silent during /DOWNLOAD",
         onPort(kComPort, {"/F=app.h86", "/DOWNLOAD"}),
         {kHardResetTold, kStoppedAnswering, "PlcLink: Download failed\n"},
         {},
         {},
         kServiceDownload,
         kScriptBoundMs,
         std::nullopt,
         true});
    // On CAN every answer of the bulk object after the initiate has the minute, told before the stream
    // starts: a controller may be writing its program memory while it answers a segment. Silent in the
    // program stream past the erase's blocks, or in the first block of the boot project, the run ends
    // after that minute and the hard reset's unacknowledged request. Variant 3 on RS232 falls silent at
    // the reset before its boot project.
    const auto variant3 = [](sim::controller::ControllerConfig& c) { c.variant = 3; };
    const auto slowBus = [](int variant) {
        return [variant](sim::controller::ControllerConfig& c) {
            c.variant = variant;
            c.canBitrate = kSlowCanBitrate;
        };
    };
    add({.kind = "silent during /DOWNLOAD",
         .arguments = onCanBus({"/F=app.h86", "/DOWNLOAD"}),
         .told = {kProgramMemoryTold, kHardResetTold, kStoppedAnswering, "PlcLink: Download failed\n"},
         .configure = slowBus(2),
         .boundMs = kBulkAnswerBoundMs,
         .onCan = true,
         .silentFrom = silentInBulkTransferAfter(kStreamMessagesPastTheErase)});
    add({.kind = "silent during /DOWNLOAD",
         .arguments = onCanBus({"/F=app.h86", "/DOWNLOAD"}),
         .told = {kBootProjectTold, kHardResetTold, kStoppedAnswering, "PlcLink: Download failed\n"},
         .configure = slowBus(3),
         .boundMs = kBulkAnswerBoundMs,
         .onCan = true,
         .silentFrom = silentInBulkTransferAfter(kFirstBlockMessages)});
    add({.kind = "silent during /DOWNLOAD",
         .arguments = onPort(kComPort, {"/F=app.h86", "/DOWNLOAD"}),
         .told = {kHardResetTold, kStoppedAnswering, "PlcLink: Download failed\n"},
         .configure = variant3,
         .cutAt = kServiceReset,
         .fallsSilent = true});

    appendStoppedAnsweringRows(add);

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
             {"PlcLink: Com Port Error: ", "no-such-tty: No such file or directory\n"}});

    // A preset answer answers questions only: the port's warning still ends the run.
    add({"port that does not open",
         onPort(kClosedComPort, {"/AUTOANSWER=OK", "/F=app.h86", "/VERIFY"}),
         {"PlcLink: Com Port Error: ", "no-such-tty: No such file or directory\n"}});

    add({"unknown word", onPort(kComPort, {"/IDENTITY", "/BOGUS"}), {"PlcLink: unknown command word /BOGUS\n"}});
    // Before the first action word too: no window stays open that no one can use.
    add({"unknown word", onPort(kComPort, {"/BOGUS", "/IDENTITY"}), {"PlcLink: unknown command word /BOGUS\n"}});
    add({"unknown word", onPort(kComPort, {"/F=app.h86", "/DOWNLAOD"}), {"PlcLink: unknown command word /DOWNLAOD\n"}});

    add({"missing command file",
         onPort(kComPort, {"/CF=NOFILE.TXT", "/IDENTITY"}),
         {"PlcLink: Command file not found: NOFILE.TXT\n", "PlcLink: no command was run\n"}});

    add({"refused request",
         onPort(kComPort, {"/F=up.h86", "/UPLOAD"}),
         {"PlcLink: Wrong password\n", "PlcLink: Upload failed\n"},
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
        {{"/IDENTITY"}, kServiceReadPlcStatus},
    };
    for (const Refused& refused : refusedServices)
        for (const std::uint16_t status : {kStatusNoService, kStatusWrongPassword})
            add({"refused with " + std::to_string(status),
                 onPort(kComPort, refused.words),
                 {status == kStatusWrongPassword ? "PlcLink: Wrong password\n" : "PlcLink: Communication Error\n"},
                 {},
                 [code = refused.code, status](sim::controller::ControllerSim& c) {
                     c.model().setRefusal(code, status);
                 }});
    add({"refused with 112",
         onPort(kComPort, {"/F=up.h86", "/UPLOAD"}),
         {"PlcLink: Wrong password\n", "PlcLink: Upload failed\n"},
         {},
         [](sim::controller::ControllerSim& c) { c.model().setRefusal(kServiceUploadProgram, kStatusWrongPassword); }});
    for (const QStringList& words :
         {QStringList{"/IDENTITY", "/WRITEBYTE,F194,12"}, QStringList{"/WRITEBYTE,F194,12", "/IDENTITY"}})
        add({"refused request",
             onPort(kComPort, words),
             {"PlcLink: Write Byte failed at F194h: wrong password\n", "PlcLink: command failed: /WRITEBYTE,F194,12\n"},
             withPassword});
    add({"refused request",
         onPort(kComPort, {"/F=app.h86", "/DOWNLOADFILE"}),
         {"PlcLink: Download failed\n"},
         withoutFileSystem});
    add({"refused request",
         onPort(kComPort, {"/F=notes.txt", "/UPLOADFILE"}),
         {"PlcLink: File not available\n"},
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

    // A safety controller is stopped before a transfer without CRC; a refused password says so.
    for (const auto& [file, word, failure] : {std::tuple{"app.h86", "/DOWNLOAD", "PlcLink: Download failed\n"},
                                              std::tuple{"up.h86", "/UPLOAD", "PlcLink: Upload failed\n"}})
        add({"refused Stop with 112",
             onPort(kComPort, {"/NOCRC", "/AUTOANSWER=YES", QString("/F=") + file, word}),
             {"PlcLink: Wrong password\n", failure},
             safetyController,
             [](sim::controller::ControllerSim& c) { c.model().setRefusal(kServiceStop, kStatusWrongPassword); }});

    add({"wrong identity", onPort(kComPort, {"/F=wrong.h86", "/DOWNLOAD"}), {"PlcLink: Wrong Identity\n"}});
    // A file made for variant 2's addresses meets a controller of variant 3: it says where they lie.
    add({.kind = "file of another variant",
         .arguments = onPort(kComPort, {"/F=v2.h86", "/DOWNLOAD"}),
         .told = {"PlcLink: File empty: its data at 40000h to 40257h lie outside the controller's user program, "
                  "A0010000h to A008FFFFh\n"},
         .configure = variant3,
         .prepare = [](const std::filesystem::path& folder) {
             std::ofstream(folder / "v2.h86", std::ios::binary)
                 << applicationFile(2, 0x40000, identityKey(plainController()));
         }});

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
    // A folder this process may not write shows before the transfer; one of the system's, which root
    // may not write either, only once the upload is written.
    std::vector<std::string> notWritten{"up.h86 could not be written: Permission denied\n"};
    if (::geteuid() == 0)
        notWritten.push_back("PlcLink: Upload failed\n");
    add({"upload not written",
         onPort(kComPort, {"/F=" + QString::fromStdString(unwritablePath()), "/UPLOAD"}),
         notWritten,
         {},
         withApplication});

    // A memory map cut short is no map: the download blames it, not the file, and sends nothing.
    add({"memory map cut short",
         onPort(kComPort, {"/F=app.h86", "/DOWNLOAD"}),
         {"PlcLink: The controller's memory map could not be read\n"},
         {},
         [](sim::controller::ControllerSim& c) { c.model().setMapResponseLength(10); },
         std::nullopt,
         kScriptBoundMs,
         kServiceDownload});

    add({"cut link",
         onPort(kComPort, {"/F=app.h86", "/DOWNLOAD"}),
         {"PlcLink: Download failed\n"},
         {},
         {},
         kServiceDownload});
    // A controller holding another program: the report names the area and where its bytes first differ.
    add({"other program",
         onPort(kComPort, {"/F=app.h86", "/VERIFY"}),
         {"PlcLink: Verify failed\n  Application Program Memory CRC: ", ", first difference at 40010h\n"},
         {},
         [](sim::controller::ControllerSim& c) {
             ByteArray program = test::signedApplication();
             program.resize(program.size() - test::kApplicationWordSize);
             program[0x10] ^= 0xFF;
             c.model().loadApplication(program);
         }});
    add({"cut link",
         onPort(kComPort, {"/F=app.h86", "/VERIFY"}),
         {"PlcLink: Verify failed\n"},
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
         {"PlcLink: Upload failed\n"},
         {},
         {},
         kServiceUploadProgram});
    appendWordRows(add);
    return rows;
}

std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// The fault, on a line of its own, unless the condition holds.
std::string unless(bool holds, const std::string& fault) { return holds ? std::string() : fault + "\n"; }

// What the file's owner and mode are not, of those expected.
std::string ownedAs(const std::filesystem::path& file, uid_t owner, mode_t mode)
{
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0)
        return file.filename().string() + " is gone\n";
    return unless(status.st_uid == owner, file.filename().string() + " changed its owner") +
           unless((status.st_mode & 07777) == mode, file.filename().string() + " changed its mode");
}

constexpr char kNotAFile[] = "PlcLink: Not a regular file: ";
constexpr char kFileNotFound[] = "PlcLink: File not found: ";
constexpr char kWork[] = "work";

// A copy of the program folder's app.h86 beside it, and the check that app.h86 still equals it.
void copyOfApp(const std::filesystem::path& folder)
{
    std::filesystem::copy_file(folder / "app.h86", folder / "app.copy");
}
std::string appKept(const std::filesystem::path& folder, const std::string&)
{
    return unless(fileText(folder / "app.h86") == fileText(folder / "app.copy"), "app.h86 was rewritten");
}

// The rows about which file a name means. The program's folder holds app.h86 (and wrong.h86); a row
// that starts elsewhere starts in its folder's "work".
std::vector<Row> fileRows()
{
    namespace fs = std::filesystem;
    std::vector<Row> rows;
    const auto add = [&rows](Row row) { rows.push_back(std::move(row)); };
    const Prepare work = [](const fs::path& folder) { fs::create_directory(folder / kWork); };
    const Prepare folderW4 = [](const fs::path& folder) {
        fs::create_directory(folder / "w4");
        fs::copy_file(folder / "app.h86", folder / "w4" / "app.h86");
    };
    // An application for /UPLOAD to read.
    const Arm withApplication = [](sim::controller::ControllerSim& c) {
        c.model().loadApplication(sim::controller::Bytes(test::kApplicationSize - test::kApplicationWordSize, 0x5A));
    };
    const auto controllerFile = [](std::string name, std::string text) {
        return [name, text](sim::controller::ControllerSim& c) {
            c.model().writeFile(name, sim::controller::Bytes(text.begin(), text.end()));
        };
    };

    // Another spelling is another file: a write leaves it alone, a read does not take it.
    add({.kind = "another spelling",
         .arguments = onPort(kComPort, {"/F=up.h86", "/UPLOAD"}),
         .arm = withApplication,
         .prepare = [](const fs::path& folder) { std::ofstream(folder / "UP.H86") << "former"; },
         .exitCode = 0,
         .check =
             [](const fs::path& folder, const std::string& errors) {
                 return unless(fileText(folder / "UP.H86") == "former", "UP.H86 was replaced") +
                        unless(fs::is_regular_file(folder / "up.h86"), "no up.h86 written") +
                        unless(errors.find("overwritten") == std::string::npos, "a new file told as overwritten");
             }});
    add({.kind = "another spelling",
         .arguments = onPort(kComPort, {"/F=APP.H86", "/VERIFY"}),
         .told = {kFileNotFound, "/APP.H86 (", "/app.h86 differs in case)\n"},
         .neverAsked = kServiceLogin});
    add({.kind = "another spelling",
         .arguments = onPort(kComPort, {"/F=" + QString(kFolderMark) + "/W4/app.h86", "/VERIFY"}),
         .told = {kFileNotFound, "/W4/app.h86 (", "/w4/app.h86 differs in case)\n"},
         .neverAsked = kServiceLogin,
         .prepare = folderW4});
    add({.kind = "another spelling",
         .arguments = {"/F=aPp.H86", "/ADDCHECKSUMANYFILE"},
         .told = {kFileNotFound, "/aPp.H86 ("},
         .prepare = copyOfApp,
         .check = appKept});
    add({.kind = "another spelling",
         .arguments = onPort(kComPort, {"/F=W4/up.h86", "/UPLOAD"}),
         .told = {"PlcLink: Path not found: ", "/W4\n"},
         .arm = withApplication,
         .prepare = folderW4,
         .check = [](const fs::path& folder, const std::string&) {
             return unless(!fs::exists(folder / "w4" / "up.h86"), "w4/up.h86 written");
         }});

    // A relative name is taken from the folder the program was started from, not the program's own.
    add({.kind = "started elsewhere",
         .arguments = onPort(kComPort, {"/F=up.h86", "/UPLOAD"}),
         .arm = withApplication,
         .prepare = work,
         .startIn = kWork,
         .exitCode = 0,
         .check = [](const fs::path& folder, const std::string&) {
             return unless(fs::is_regular_file(folder / kWork / "up.h86"), "no work/up.h86") +
                    unless(!fs::exists(folder / "up.h86"), "up.h86 written in the program's folder");
         }});
    add({.kind = "started elsewhere",
         .arguments = onPort(kComPort, {"/F=notes.txt", "/UPLOADFILE"}),
         .arm = controllerFile("notes.txt", "recipe\r\n"),
         .prepare = work,
         .startIn = kWork,
         .exitCode = 0,
         .check = [](const fs::path& folder, const std::string&) {
             return unless(fileText(folder / kWork / "notes.txt") == "recipe\r\n", "no work/notes.txt") +
                    unless(!fs::exists(folder / "notes.txt"), "notes.txt written in the program's folder");
         }});
    add({.kind = "started elsewhere",
         .arguments = onPort(kComPort, {"/F=app.h86", "/VERIFY"}),
         .told = {kFileNotFound, "/work/app.h86\n"},
         .neverAsked = kServiceLogin,
         .prepare = work,
         .startIn = kWork});

    // What is no regular file is refused before a byte is read or the controller is asked: a folder's
    // reading asked for 2^63 bytes, a FIFO's open waited for a writer.
    const Prepare noFiles = [](const fs::path& folder) {
        fs::create_directory(folder / "dir.h86");
        ASSERT_EQ(mkfifo((folder / "fifo.h86").c_str(), 0600), 0);
    };
    const Check noFilesKept = [](const fs::path& folder, const std::string&) {
        return unless(fs::is_directory(folder / "dir.h86"), "the folder is gone") +
               unless(fs::is_fifo(folder / "fifo.h86"), "the FIFO is gone");
    };
    for (const char* name : {"dir.h86", "fifo.h86"}) {
        const std::string told = std::string("/") + name + "\n";
        for (const char* word : {"/ADDCHECKSUMANYFILE", "/ADDCHECKSUM"})
            add({.kind = "no regular file",
                 .arguments = {QString("/F=") + name, word},
                 .told = {kNotAFile, told},
                 .prepare = noFiles,
                 .check = noFilesKept});
        for (const char* word : {"/DOWNLOAD", "/VERIFY", "/UPLOAD", "/DOWNLOADFILE", "/UPLOADFILE"})
            add({.kind = "no regular file",
                 .arguments = onPort(kComPort, {QString("/F=") + name, word}),
                 .told = {kNotAFile, told},
                 .arm = withApplication,
                 .neverAsked = kServiceLogin,
                 .prepare = noFiles,
                 .check = noFilesKept});
    }

    // A rewrite goes through a symbolic link: the target gets it and keeps its mode, the link stays.
    add({.kind = "symbolic link",
         .arguments = {"/F=link.h86", "/ADDCHECKSUMANYFILE"},
         .prepare =
             [](const fs::path& folder) {
                 fs::copy_file(folder / "app.h86", folder / "target.h86");
                 fs::permissions(folder / "target.h86",
                                 fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
                 fs::create_symlink("target.h86", folder / "link.h86");
             },
         .exitCode = 0,
         .check =
             [](const fs::path& folder, const std::string&) {
                 std::error_code error;
                 return unless(fs::read_symlink(folder / "link.h86", error) == "target.h86", "the link is gone") +
                        unless(fileText(folder / "target.h86") != fileText(folder / "app.h86"),
                               "the target was not rewritten") +
                        unless(fs::status(folder / "target.h86").permissions() ==
                                   (fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read),
                               "the target's mode changed");
             }});

    // A command run's copy from the controller tells the local file it replaced, as /UPLOAD does.
    add({.kind = "replaced unasked",
         .arguments = onPort(kComPort, {"/F=notes.txt", "/UPLOADFILE"}),
         .told = {"overwritten: ", "/notes.txt\n"},
         .arm = controllerFile("notes.txt", "recipe\r\n"),
         .prepare = [](const fs::path& folder) { std::ofstream(folder / "notes.txt") << "changed"; },
         .exitCode = 0,
         .check =
             [](const fs::path& folder, const std::string&) {
                 return unless(fileText(folder / "notes.txt") == "recipe\r\n", "notes.txt not replaced");
             }});
    add({.kind = "replaced unasked",
         .arguments = onPort(kComPort, {"/F=up.h86", "/UPLOAD"}),
         .told = {"overwritten: ", "/up.h86\n"},
         .arm = withApplication,
         .prepare = [](const fs::path& folder) { std::ofstream(folder / "up.h86") << "former"; },
         .exitCode = 0});
    return rows;
}

// The rows about the program's own files: DOWNLOAD.CFG and a file /FCFG names keep the command line's
// contract. A settings file that cannot be read, or holds a value the command line refuses, is named
// with its reason, fails the run before a word runs and is not written over; a password sealed with
// another key is kept as it stands; a line's blanks and a byte-order mark lose nothing.
// A password key of the rows' own, and the program's seals of kPassword: one with that key, one with
// another.
constexpr char kTestKey[] = "PlcLink test key, 32 bytes long.";
constexpr char kOwnSeal[] = "hEMdbqyXicBQ1Mr6h8aN1zEvJI2a/T7MZ7RtkMJFRb6gNNnOdWtwLuy3gLBifl3bFlKwUXfPHzB5d/dGwIc=";
constexpr char kForeignSeal[] = "LNgJO9W7l5YIjp4MShWaiY1DlJNZewj0H6FT1veIRn5w01Coduz0lQaBJGwfdpmQIZvJlABNT2BnwyHr5Nk=";

// DOWNLOAD.CFG in the row's folder, holding this text, of this mode.
Prepare settings(std::string text,
                 std::filesystem::perms mode = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
{
    return [text = std::move(text), mode](const std::filesystem::path& folder) {
        std::ofstream(folder / "DOWNLOAD.CFG", std::ios::binary) << text;
        std::filesystem::permissions(folder / "DOWNLOAD.CFG", mode);
    };
}

// The check that DOWNLOAD.CFG holds each of the lines.
Check holds(std::vector<std::string> lines)
{
    return [lines = std::move(lines)](const std::filesystem::path& folder, const std::string&) {
        std::string faults;
        for (const std::string& line : lines)
            faults += unless(fileText(folder / "DOWNLOAD.CFG").find("\r\n" + line + "\r\n") != std::string::npos,
                             "DOWNLOAD.CFG lacks " + line);
        return faults;
    };
}

std::vector<Row> settingsFileRows()
{
    namespace fs = std::filesystem;
    std::vector<Row> rows;
    const auto add = [&rows](Row row) { rows.push_back(std::move(row)); };
    const QStringList verifyOnFirstPort{"/F=app.h86", "/VERIFY"};

    // A file this process cannot read: its own, mode 0200; a folder; a FIFO.
    const std::string kept = "/COM=3\r\n/MODUL=5\r\n";
    for (const QStringList& words : {QStringList{"/NOVISIBLE"}, onPort(kComPort, verifyOnFirstPort)})
        add({.kind = "settings unreadable",
             .arguments = words,
             .told = {"PlcLink: Settings file ", "/DOWNLOAD.CFG cannot be read: Permission denied\n",
                      "/DOWNLOAD.CFG were not read whole: no command runs without them\n"},
             .neverAsked = kServiceLogin,
             .prepare = settings(kept, fs::perms::owner_write),
             .asAnotherUser = true});
    add({.kind = "settings no file",
         .arguments = {"/NOVISIBLE"},
         .told = {"/DOWNLOAD.CFG cannot be read: not a regular file\n"},
         .prepare = [](const fs::path& folder) { fs::create_directory(folder / "DOWNLOAD.CFG"); }});
    add({.kind = "settings no file",
         .arguments = {"/MODUL=5"},
         .told = {"/DOWNLOAD.CFG cannot be read: not a regular file\n"},
         .prepare = [](const fs::path& folder) { ASSERT_EQ(mkfifo((folder / "DOWNLOAD.CFG").c_str(), 0600), 0); }});

    // A password sealed with another key (another account, HOME or XDG_CONFIG_HOME) survives a write.
    const std::string sealed = std::string("/PROTECTEDPASSWORD=") + kForeignSeal;
    add({.kind = "settings sealed elsewhere",
         .arguments = {"/MODUL=7"},
         .told = {"PlcLink: the password in ", "/DOWNLOAD.CFG was sealed with another key than "},
         .prepare = settings("/COM=3\r\n" + sealed + "\r\n"),
         .exitCode = 0,
         .check = holds({sealed, "/MODUL=7", "/COM=3"}),
         .writesConfig = true});

    // A value the command line refuses fails the run: COM1, which would take the job, is not used.
    for (const char* value : {"0", "abc", "-1"})
        add({.kind = "settings value refused",
             .arguments = verifyOnFirstPort,
             .told = {"/DOWNLOAD.CFG, line 2: /COM cannot take \"" + std::string(value) + "\": " + kPortNumbers},
             .neverAsked = kServiceLogin,
             .prepare = settings("/MODUL=32\r\n/COM=" + std::string(value) + "\r\n")});
    add({.kind = "settings value refused",
         .arguments = {"/NOVISIBLE"},
         .told = {"/DOWNLOAD.CFG, line 1: /RS232BAUDRATE cannot take \"fast\": "},
         .prepare = settings("/RS232BAUDRATE=fast\r\n/COM=3\r\n")});
    // Every key takes the values its word takes, and no other: each of these was taken, and
    // rewritten changed.
    for (const auto& [line, told] : std::initializer_list<std::pair<const char*, const char*>>{
             {"/CANINT=-1", "/CANINT cannot take \"-1\": an ISA interrupt is 0 to 15"},
             {"/CANINT=abc", "/CANINT cannot take \"abc\": an ISA interrupt is 0 to 15"},
             {"/H86LINELEN=24", "/H86LINELEN cannot take \"24\": a record holds 16 or 32 bytes"},
             {"/BASEUSERPROGRAM=-1", "/BASEUSERPROGRAM cannot take \"-1\": an address or a size is hexadecimal"},
             {"/USERPROGRAMSIZE=1.5", "/USERPROGRAMSIZE cannot take \"1.5\": an address or a size is hexadecimal"},
             {"/BINANFADR=123456789", "/BINANFADR cannot take \"123456789\": an address or a size is hexadecimal"},
             {"/CANBAUDRATE=7", "/CANBAUDRATE cannot take \"7\": the bit rates are 10, 20, 50, 100, 125, 250, "},
             {"/RS232BAUDRATE=16", "/RS232BAUDRATE cannot take \"16\": the rates are 9600, 19200, 28800, "},
             {"/COM=1=2", "/COM cannot take \"1=2\": a port number is 1 to 255"}})
        add({.kind = "settings value refused",
             .arguments = verifyOnFirstPort,
             .told = {std::string("/DOWNLOAD.CFG, line 2: ") + told},
             .neverAsked = kServiceLogin,
             .prepare = settings("/COM=3\r\n" + std::string(line) + "\r\n")});
    // A number reads as the command line reads it, and a key is the whole key: a line that only
    // begins with one sets nothing, and a tab before a key is a blank.
    add({.kind = "settings keys",
         .arguments = {"/MODUL=7"},
         .prepare = settings("/CANBASE=16\r\n/CANTEEN\r\n/CANBOARD 3\r\n/USBSTICK\r\n/NOCRC\r\n/CRCX\r\n"
                             "/NOWRITECFGX\r\n/H86LINELENX32\r\n\t/COM=3\r\n"),
         .exitCode = 0,
         .check =
             [](const fs::path& folder, const std::string& errors) {
                 const std::string text = fileText(folder / "DOWNLOAD.CFG");
                 return holds({"/CANBASE=H16", "/NOCRC", "/RS232", "/COM=3", "/CANBOARD=7", "/H86LINELEN=16",
                               "/MODUL=7"})(folder, errors) +
                        unless(text.find("\r\n/CAN\r\n") == std::string::npos, "the interface became CAN") +
                        unless(text.find("\r\n/USB\r\n") == std::string::npos, "the interface became USB");
             },
         .writesConfig = true});
    // A byte-order mark and blanks around a key are a command file's tolerance.
    for (const char* file : {"\xEF\xBB\xBF/COM=3\r\n", "  /COM=3\r\n", "/COM = 3 \r\n"})
        add({.kind = "settings blanks",
             .arguments = {"/MODUL=7"},
             .prepare = settings(file),
             .exitCode = 0,
             .check = holds({"/COM=3", "/MODUL=7"}),
             .writesConfig = true});

    // A settings file /FCFG names that is missing, no file, or holds a refused value fails the job
    // before its first word, as a missing /CF does.
    const Prepare fcfgFiles = [](const fs::path& folder) {
        fs::create_directory(folder / "dir.cfg");
        ASSERT_EQ(mkfifo((folder / "fifo.cfg").c_str(), 0600), 0);
        std::ofstream(folder / "bad.cfg") << "/COM=0\r\n";
    };
    for (const auto& [name, told] :
         {std::pair{"missing.cfg", "No such file or directory\n"},
          {"dir.cfg", "not a regular file\n"},
          {"fifo.cfg", "not a regular file\n"},
          {"bad.cfg", "line 1: /COM cannot take \"0\": a port number is 1 to 255 (QEL_COMn"}})
        add({.kind = "settings /FCFG",
             .arguments = onPort(kComPort, QStringList{QString("/FCFG=") + name} + verifyOnFirstPort),
             .told = {"/FCFG cannot take \"", std::string("/") + name + "\": Settings file ", told},
             .neverAsked = kServiceLogin,
             .prepare = fcfgFiles});

    // A settings file that cannot be written is told with the system's reason: a read-only one, and one
    // of another user in a folder this user may write, which the rename would take from its owner.
    add({.kind = "settings not written",
         .arguments = {"/MODUL=7"},
         .told = {"PlcLink: no action word; the settings could not be written to ",
                  "/DOWNLOAD.CFG: Permission denied\n"},
         .prepare = settings(kept, fs::perms::owner_read)});
    if (::geteuid() == 0) {
        const fs::perms shared =
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
        add({.kind = "settings not written",
             .arguments = {"/MODUL=7"},
             .told = {"PlcLink: no action word; the settings could not be written to ",
                      "/DOWNLOAD.CFG: Permission denied\n"},
             .prepare = settings(kept, shared),
             .check = [](const fs::path& folder,
                         const std::string&) { return ownedAs(folder / "DOWNLOAD.CFG", 0, 0644); },
             .asAnotherUser = true,
             .configStaysRoots = true});
        // Root may give the file back to its owner: it is replaced and stays nobody's, of its mode.
        add({.kind = "settings of another user",
             .arguments = {"/MODUL=7"},
             .prepare =
                 [kept](const fs::path& folder) {
                     settings(kept, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)(folder);
                     ASSERT_EQ(::chown((folder / "DOWNLOAD.CFG").c_str(), 65534, 65534), 0);
                 },
             .exitCode = 0,
             .check = [](const fs::path& folder,
                         const std::string&) { return ownedAs(folder / "DOWNLOAD.CFG", 65534, 0640); },
             .writesConfig = true});
    }

    // A file none of whose lines is a setting (UTF-16 text) is one that could not be read: told, kept,
    // the run fails, with words or without. So does a loop of links, which is no absent file.
    std::string utf16 = "\xFF\xFE";
    for (const char c : kept)
        utf16 += std::string{c, '\0'};
    const std::string notReadWhole = "/DOWNLOAD.CFG were not read whole: no command runs without them\n";
    const std::string nothingMore = "/DOWNLOAD.CFG were not read whole; without a display nothing more is done\n";
    const Prepare linkLoop = [](const fs::path& folder) {
        fs::create_symlink("LOOP.CFG", folder / "DOWNLOAD.CFG");
        fs::create_symlink("DOWNLOAD.CFG", folder / "LOOP.CFG");
    };
    for (const auto& [words, told] : {std::pair{QStringList{"/MODUL=7"}, notReadWhole}, {QStringList{}, nothingMore}}) {
        add({.kind = "settings not understood",
             .arguments = words,
             .told = {"/DOWNLOAD.CFG cannot be read: none of its lines is a setting", told},
             .neverAsked = kServiceLogin,
             .prepare = settings(utf16)});
        add({.kind = "settings link loop",
             .arguments = words,
             .told = {"/DOWNLOAD.CFG cannot be read: Too many levels of symbolic links\n", told},
             .prepare = linkLoop});
    }
    add({.kind = "settings unreadable",
         .arguments = {},
         .told = {"/DOWNLOAD.CFG cannot be read: Permission denied\n", nothingMore},
         .prepare = settings(kept, fs::perms::owner_write),
         .asAnotherUser = true});

    // A line that gives no setting is told and kept in place; a name the code page cannot hold is
    // written in UTF-8, as it was given.
    add({.kind = "settings line kept",
         .arguments = {"/MODUL=7"},
         .told = {"/DOWNLOAD.CFG, line 2: no setting of this version, kept as it stands: /NEWKEY=1\n"},
         .prepare = settings("/COM=3\r\n/NEWKEY=1\r\n"),
         .exitCode = 0,
         .check = holds({"/COM=3", "/NEWKEY=1", "/MODUL=7"}),
         .writesConfig = true});
    const std::string cyrillic = "/BOOTSTRAPFILENAME1=/opt/\xD0\xBF\xD1\x80\xD0\xBE\xD0\xB3/LD1.H86";
    add({.kind = "settings name in UTF-8",
         .arguments = {"/MODUL=7"},
         .prepare = settings(cyrillic + "\r\n"),
         .exitCode = 0,
         .check =
             [cyrillic](const fs::path& folder, const std::string& errors) {
                 return unless(fileText(folder / "DOWNLOAD.CFG").starts_with("\xEF\xBB\xBF/LZSVERSION="),
                               "DOWNLOAD.CFG is not UTF-8") +
                        holds({cyrillic, "/MODUL=7"})(folder, errors);
             },
         .writesConfig = true});
    return rows;
}

// The rows about the password key: whatever stands in its place (a FIFO, a folder, a device, a file
// of another size, one this user may not read, a dangling link, a folder the key cannot be made in),
// no run waits on it, and no password is lost: a sealed one that cannot be opened is told and kept as
// it stands, and one to keep that cannot be sealed fails the run and keeps DOWNLOAD.CFG. A damaged
// seal is told as damaged, an empty one kept; the key that sealed a password opens it for the login.
std::vector<Row> passwordKeyRows()
{
    namespace fs = std::filesystem;
    std::vector<Row> rows;
    const auto add = [&rows](Row row) { rows.push_back(std::move(row)); };
    const auto keyOf = [](const fs::path& folder) { return folder / "config" / "plclink" / "password.key"; };
    const auto keyBytes = [keyOf](std::string bytes, fs::perms mode = fs::perms::owner_read | fs::perms::owner_write) {
        return [keyOf, bytes, mode](const fs::path& folder) {
            fs::create_directories(keyOf(folder).parent_path());
            std::ofstream(keyOf(folder), std::ios::binary) << bytes;
            fs::permissions(keyOf(folder), mode);
        };
    };
    struct NoKey {
        const char* name;
        std::function<void(const fs::path& key)> place;
        std::string reason;
        bool asAnotherUser = false;
    };
    const std::vector<NoKey> unreadable = {
        {"FIFO", [](const fs::path& key) { ASSERT_EQ(::mkfifo(key.c_str(), 0600), 0); },
         "is a FIFO, not a regular file"},
        {"folder", [](const fs::path& key) { fs::create_directory(key); }, "is a folder, not a regular file"},
        {"link to /dev/zero", [](const fs::path& key) { fs::create_symlink("/dev/zero", key); },
         "is a device, not a regular file"},
        {"31 bytes", [](const fs::path& key) { std::ofstream(key) << std::string(31, 'k'); },
         "holds 31 bytes, not a key's 32"},
        {"34 bytes", [](const fs::path& key) { std::ofstream(key) << std::string(34, 'k'); },
         "holds 34 bytes, not a key's 32"},
        {"empty", [](const fs::path& key) { std::ofstream{key}; }, "holds 0 bytes, not a key's 32"},
        {"dangling link", [](const fs::path& key) { fs::create_symlink("gone.key", key); },
         "is a symbolic link to nothing"},
        {"mode 000",
         [](const fs::path& key) {
             std::ofstream(key) << kTestKey;
             fs::permissions(key, fs::perms::none);
         },
         "cannot be read: Permission denied", true},
    };
    const auto placed = [keyOf](const NoKey& k, std::string config) {
        return [keyOf, place = k.place, config = std::move(config)](const fs::path& folder) {
            settings(config)(folder);
            fs::create_directories(keyOf(folder).parent_path());
            place(keyOf(folder));
        };
    };
    const std::string ownSeal = std::string("/PROTECTEDPASSWORD=") + kOwnSeal;
    for (const NoKey& k : unreadable)
        for (const bool wordsGiven : {false, true})
            add({.kind = std::string("key ") + k.name,
                 .arguments = wordsGiven ? QStringList{"/MODUL=7"} : QStringList{},
                 .told = {"PlcLink: the password in ", "/DOWNLOAD.CFG cannot be opened: the key file ",
                          "/config/plclink/password.key " + k.reason + ": it is not used, and kept as it stands\n"},
                 .prepare = placed(k, "/COM=3\r\n" + ownSeal + "\r\n"),
                 .exitCode = 0,
                 .check = wordsGiven ? holds({ownSeal, "/MODUL=7"}) : Check(),
                 .writesConfig = wordsGiven,
                 .asAnotherUser = k.asAnotherUser});

    // A password to keep that cannot be sealed: the settings run fails and DOWNLOAD.CFG stays.
    std::vector<NoKey> unmakeable = unreadable;
    unmakeable.push_back({"read-only folder",
                          [](const fs::path& key) {
                              fs::permissions(key.parent_path(), fs::perms::owner_read | fs::perms::owner_exec |
                                                                     fs::perms::others_read | fs::perms::others_exec);
                          },
                          "cannot be made: Permission denied", true});
    for (const NoKey& k : unmakeable)
        add({.kind = std::string("key ") + k.name,
             .arguments = {"/MODUL=7"},
             .told = {"PlcLink: no action word; the settings could not be written to ",
                      "/DOWNLOAD.CFG: the password cannot be kept: the key file ",
                      "/config/plclink/password.key " + k.reason + "\n"},
             .prepare = placed(k, "/COM=3\r\n/PASSWORD=" + std::string(kPassword) + "\r\n"),
             .asAnotherUser = k.asAnotherUser});

    // A seal damaged or empty is told so and kept as it stands; the key that sealed it opens it.
    const std::string own = kOwnSeal;
    std::string flipped = own;
    flipped[30] = flipped[30] == 'A' ? 'B' : 'A';
    for (const auto& [value, told] : {std::pair{std::string("!!!!"), "is damaged (not Base64)"},
                                      {flipped, "is damaged (its check fails)"},
                                      {own.substr(0, 8), "is damaged (cut short)"},
                                      {std::string(), "is empty"}})
        add({.kind = "key seal damaged",
             .arguments = {"/MODUL=7"},
             .told = {"/DOWNLOAD.CFG " + std::string(told) + ": it is not used, and kept as it stands\n"},
             .prepare =
                 [keyBytes, value](const fs::path& folder) {
                     settings("/COM=3\r\n/PROTECTEDPASSWORD=" + value + "\r\n")(folder);
                     keyBytes(kTestKey)(folder);
                 },
             .exitCode = 0,
             .check = holds({"/PROTECTEDPASSWORD=" + value, "/MODUL=7"}),
             .writesConfig = true});
    add({.kind = "key opens the seal",
         .arguments = onPort(kComPort, {"/F=up.h86", "/UPLOAD"}),
         .configure = [](sim::controller::ControllerConfig& c) { c.password = kPassword; },
         .arm = [](sim::controller::ControllerSim& c) { c.model().loadApplication(test::signedApplication()); },
         .prepare =
             [keyBytes, ownSeal](const fs::path& folder) {
                 settings(ownSeal + "\r\n")(folder);
                 keyBytes(kTestKey)(folder);
             },
         .exitCode = 0,
         .check =
             [](const fs::path& folder, const std::string& errors) {
                 return unless(fs::is_regular_file(folder / "up.h86"), "no up.h86") +
                        unless(errors.find("password") == std::string::npos, "the password was told");
             }});
    return rows;
}

// The rows about names and words as given: a name's bytes are the file's, UTF-8 or not, and a quoted
// argument keeps its blanks at both ends; "/CF=" names no command file, one that cannot be read is
// told with the system's reason, and a control byte is no separator: the job is refused, the byte shown.
std::vector<Row> asGivenRows()
{
    namespace fs = std::filesystem;
    std::vector<Row> rows;
    const auto add = [&rows](Row row) { rows.push_back(std::move(row)); };
    const std::string noneRun = "PlcLink: no command was run\n";
    // Copies of app.h86 under the names; the checksum tool rewrites the first and no other.
    const auto rewritesOnlyTheFirst = [&add](std::string kind, QStringList arguments, std::vector<std::string> names,
                                             bool printfArguments = false) {
        add({.kind = std::move(kind),
             .arguments = std::move(arguments),
             .prepare =
                 [names](const fs::path& folder) {
                     copyOfApp(folder);
                     for (const std::string& name : names)
                         fs::copy_file(folder / "app.h86", folder / name);
                 },
             .exitCode = 0,
             .check =
                 [names](const fs::path& folder, const std::string&) {
                     std::string faults;
                     for (const std::string& name : names)
                         faults += unless((fileText(folder / name) == fileText(folder / "app.copy")) ==
                                              (name != names.front()),
                                          "\"" + name + (name == names.front() ? "\" not rewritten" : "\" rewritten"));
                     return faults;
                 },
             .printfArguments = printfArguments});
    };
    rewritesOnlyTheFirst("name not UTF-8", {"/F=bad\\377\\376.h86", "/ADDCHECKSUMANYFILE"},
                         {"bad\xFF\xFE.h86", "bad\xEF\xBF\xBD\xEF\xBF\xBD.h86"}, true);
    rewritesOnlyTheFirst("name with blanks", {"/F=trail.h86 ", "/ADDCHECKSUMANYFILE"}, {"trail.h86 ", "trail.h86"});
    rewritesOnlyTheFirst("name with blanks", {"/F= lead.h86 ", "/ADDCHECKSUMANYFILE"},
                         {" lead.h86 ", "lead.h86", " lead.h86", "lead.h86 "});

    const Prepare job = commandFile("/RS232\r\n/COM=3\r\n/IDENTITY\r\n");
    add({.kind = "command file none",
         .arguments = {"/CF=", "job.txt"},
         .told = {"PlcLink: No command file named after /CF\n", noneRun},
         .neverAsked = kServiceLogin,
         .prepare = job});
    const Prepare unreadableJobs = [](const fs::path& folder) {
        fs::create_directory(folder / "dir.txt");
        ASSERT_EQ(::mkfifo((folder / "fifo.txt").c_str(), 0600), 0);
        fs::create_symlink("loop.txt", folder / "loop.txt");
    };
    for (const auto& [name, reason] : {std::pair{"dir.txt", "not a regular file"},
                                       {"fifo.txt", "not a regular file"},
                                       {"loop.txt", "Too many levels of symbolic links"}})
        add({.kind = "command file unreadable",
             .arguments = onPort(kComPort, {QString("/CF=") + name, "/IDENTITY"}),
             .told = {std::string("PlcLink: Command file cannot be read: ") + name + ": " + reason + "\n", noneRun},
             .neverAsked = kServiceLogin,
             .prepare = unreadableJobs});

    for (const auto& [word, shown] : {std::pair{"/IDENTITY\x01", "/IDENTITY\\x01"},
                                      {"/\x0F"
                                       "COM91",
                                       "/\\x0FCOM91"},
                                      {"/MESSAGE \x1B[2J", "/MESSAGE \\x1B[2J"}})
        add({.kind = "control byte",
             .arguments = onPort(kComPort, {word, "/IDENTITY"}),
             .told = {std::string("PlcLink: Command line word 3: a control character in a command: ") + shown + "\n",
                      noneRun},
             .neverAsked = kServiceLogin});
    add({.kind = "control byte",
         .arguments = {"/CF=job.txt"},
         .told = {"/job.txt, line 3: a control character in a command: /IDENTITY\\x00\n", noneRun},
         .neverAsked = kServiceLogin,
         .prepare = commandFile(std::string("/RS232\r\n/COM=3\r\n/IDENTITY\0\r\n", 28))});
    return rows;
}

// The rows about where a word ends and what a value may be: glued text makes an unknown word, a
// known word after a blank is a second command, a value outside its word's range refuses the job, an
// argument keeps its blanks, and a run says what it did.
std::vector<Row> wordEdgeRows()
{
    namespace fs = std::filesystem;
    std::vector<Row> rows;
    const auto add = [&rows](Row row) { rows.push_back(std::move(row)); };
    const std::string noneRun = "PlcLink: no command was run\n";

    // Text stuck to a word of no value makes another word, which is unknown: nothing runs.
    for (const char* word : {"/UPLOADED", "/STOPNOW", "/IDENTITY/RUN", "/DOWNLOADS", "/VERIFYALL", "/RUNNING"})
        add({.kind = "word run on",
             .arguments = onPort(kComPort, {"/F=app.h86", word}),
             .told = {std::string("PlcLink: unknown command word ") + word + "\n"},
             .neverAsked = kServiceLogin,
             .prepare = copyOfApp,
             .check = appKept});
    add({.kind = "word run on",
         .arguments = {"/CF=job.txt"},
         .told = {"PlcLink: unknown command word /IDENTITY;/RUN\n"},
         .neverAsked = kServiceLogin,
         .prepare = commandFile("/RS232\r\n/COM=3\r\n/IDENTITY;/RUN\r\n")});
    add({.kind = "word run on",
         .arguments = onPort(kComPort, {"/RESET02"}),
         .told = {"PlcLink: /RESET cannot take \"02\": 0 resets warm, 1 cold and 2 hard\n", noneRun},
         .neverAsked = kServiceLogin});

    // A known word after a blank in a text is a command of its own.
    for (const char* line : {"/F=app.h86 /VERIFY", "/MESSAGE hi /RUN"})
        add({.kind = "two commands in a text",
             .arguments = {"/CF=job.txt"},
             .told = {std::string("/job.txt, line 3: more than one command: ") + line + "\n", noneRun},
             .neverAsked = kServiceLogin,
             .prepare = commandFile("/RS232\r\n/COM=3\r\n" + std::string(line) + "\r\n")});

    // A value outside its word's range refuses the job, naming the word: the checksum tool neither
    // writes the old width nor blames the file.
    add({.kind = "value out of range",
         .arguments = {"/LZSVERSION=9", "/F=app.h86", "/ADDCHECKSUMANYFILE"},
         .told = {"PlcLink: /LZSVERSION cannot take \"9\": a protocol variant is 1, 2 or 3\n", noneRun},
         .prepare = copyOfApp,
         .check = appKept});
    add({.kind = "value out of range",
         .arguments = {"/FILEFILLSIZE=FFFFFFFF", "/F=app.h86", "/ADDCHECKSUMANYFILE"},
         .told = {"PlcLink: /FILEFILLSIZE cannot take \"FFFFFFFF\": a fill size is hexadecimal, 0 to 1FFFFC, "
                  "within the image\n",
                  noneRun},
         .prepare = copyOfApp,
         .check = [](const fs::path& folder, const std::string& errors) {
             return appKept(folder, errors) +
                    unless(errors.find("File invalid") == std::string::npos, "the file was blamed");
         }});
    for (const char* word : {"/CAN=9x", "/MODUL=999", "/MODUL=-1", "/AUTOANSWER=MAYBE", "/H86LINELEN=7",
                             "/FILEFILLSIZE=xyz", "/BASEUSERPROGRAM=xyz", "/COM=1=2"})
        add({.kind = "value out of range",
             .arguments = onPort(kComPort, {word, "/IDENTITY"}),
             .told = {std::string(word).substr(0, std::string(word).find('=')) + " cannot take \"", noneRun},
             .neverAsked = kServiceLogin});

    // A rate that passes for a number but that the link has no setting for is refused with the rates it
    // has; a board is named by its range whatever the value; a byte is a byte before anything is sent;
    // a device is no port number, and the refusal says how a device gets one.
    for (const auto& [word, told] : std::initializer_list<std::pair<const char*, const char*>>{
             {"/BAUDRATE=7", "/BAUDRATE cannot take \"7\": a rate is a CAN bit rate of 10, 20, 50, "},
             {"/BAUDRATE=110", "/BAUDRATE cannot take \"110\": a rate is a CAN bit rate of 10, 20, 50, "},
             {"/CAN=abc", "/CAN cannot take \"abc\": a board is 0 to 19"},
             {"/WRITEBYTE,F194,1FF", "/WRITEBYTE cannot take \"F194,1FF\": an address and a byte, both hexadecimal, "
                                     "the byte 0 to FF"},
             {"/COM=/dev/ttyUSB0", "/COM cannot take \"/dev/ttyUSB0\": a port number is 1 to 255 (QEL_COMn names "
                                   "its device, as in QEL_COM1=/dev/ttyUSB0)\n"}})
        add({.kind = "value out of range",
             .arguments = onPort(kComPort, {word, "/IDENTITY"}),
             .told = {told, noneRun},
             .neverAsked = kServiceLogin});

    // An argument is one word with its blanks; holding two commands it refuses the job.
    const Prepare appWithBlank = [](const fs::path& folder) {
        fs::copy_file(folder / "app.h86", folder / "my app.h86");
        fs::copy_file(folder / "app.h86", folder / "app.copy");
    };
    add({.kind = "argument with blanks",
         .arguments = {"/F=my app.h86", "/ADDCHECKSUMANYFILE"},
         .prepare = appWithBlank,
         .exitCode = 0,
         .check = [](const fs::path& folder, const std::string&) {
             return unless(fileText(folder / "my app.h86") != fileText(folder / "app.copy"),
                           "my app.h86 not rewritten");
         }});
    add({.kind = "argument with blanks",
         .arguments = onPort(kComPort, {"/F=other app.h86", "/VERIFY"}),
         .told = {kFileNotFound, "/other app.h86\n"},
         .neverAsked = kServiceLogin});
    add({.kind = "argument with blanks",
         .arguments = {"/RS232 /COM=3 /IDENTITY"},
         .told = {"PlcLink: Command line word 1: more than one command: /RS232 /COM=3 /IDENTITY\n", noneRun},
         .neverAsked = kServiceLogin});

    // A run says what it did: a write to the controller without an action word, a command file of no
    // command; a tab ends a line as a blank does.
    add({.kind = "what ran",
         .arguments = onPort(kComPort, {"/WRITEBYTE,F194,12", "/NOWRITECFG"}),
         .told = {"PlcLink: no action word; ran /WRITEBYTE,F194,12; settings not kept (/NOWRITECFG)\n"},
         .exitCode = 0});
    add({.kind = "what ran",
         .arguments = {"/CF=job.txt", "/NOWRITECFG"},
         .told = {"/job.txt holds no command\n", "PlcLink: no action word; settings not kept (/NOWRITECFG)\n"},
         .prepare = commandFile(" \t\r\n"),
         .exitCode = 0});
    add({.kind = "what ran",
         .arguments = {"/CF=job.txt"},
         .prepare =
             [](const fs::path& folder) {
                 copyOfApp(folder);
                 commandFile("/F=app.h86\t\r\n\t/ADDCHECKSUMANYFILE \r\n")(folder);
             },
         .exitCode = 0,
         .check =
             [](const fs::path& folder, const std::string&) {
                 return unless(fileText(folder / "app.h86") != fileText(folder / "app.copy"), "app.h86 not rewritten");
             }});
    return rows;
}

// The lower-case form of the program's download file, which other tools write.
std::string lowerCaseOfApp(const std::filesystem::path& folder)
{
    std::string text = fileText(folder / "app.h86");
    std::ranges::transform(text, text.begin(),
                           [](char c) { return c >= 'A' && c <= 'F' ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}

// The rows about the file a word works on: a word works on the file /F named and on no other; what
// shows before a transfer that its file cannot be written fails the run before the controller is
// asked; a rewrite touches no file beside its own; the digits of an H86 file may be in lower case, and
// a line still wrong is named.
std::vector<Row> namedFileRows()
{
    namespace fs = std::filesystem;
    std::vector<Row> rows;
    const auto add = [&rows](Row row) { rows.push_back(std::move(row)); };
    const Arm withApplication = [](sim::controller::ControllerSim& c) {
        c.model().loadApplication(test::signedApplication());
    };
    const Check nothingNamed = [](const fs::path& folder, const std::string&) {
        return unless(!fs::exists(folder / "NONAME.H86"), "NONAME.H86 written in the program's folder") +
               unless(!fs::exists(folder / "work" / "NONAME.H86"), "NONAME.H86 written in the start folder");
    };
    for (const char* word : {"/DOWNLOAD", "/UPLOAD", "/VERIFY", "/DOWNLOADFILE", "/UPLOADFILE"})
        for (const QStringList& named : {QStringList{}, QStringList{"/F="}})
            add({.kind = "no file named",
                 .arguments = onPort(kComPort, named + QStringList{word}),
                 .told = {std::string("PlcLink: No file named: ") + word + " needs /F=NAME before it\n"},
                 .arm = withApplication,
                 .neverAsked = kServiceLogin,
                 .prepare = [](const fs::path& folder) { fs::create_directory(folder / "work"); },
                 .startIn = "work",
                 .check = nothingNamed});
    for (const char* word : {"/ADDCHECKSUMANYFILE", "/ADDCHECKSUM"})
        add({.kind = "no file named",
             .arguments = {word},
             .told = {std::string("PlcLink: No file named: ") + word + " needs /F=NAME before it\n"},
             .check = nothingNamed});

    // A name too long, or a path through a file, fails before the controller is asked.
    for (const char* word : {"/UPLOAD", "/UPLOADFILE"}) {
        add({.kind = "file not writable",
             .arguments = onPort(kComPort, {"/F=" + QString(296, 'a') + ".h86", word}),
             .told = {".h86 could not be written: File name too long\n"},
             .arm = withApplication,
             .neverAsked = kServiceLogin});
        add({.kind = "file not writable",
             .arguments = onPort(kComPort, {"/F=app.h86/up.h86", word}),
             .told = {"/app.h86/up.h86 could not be written: Not a directory\n"},
             .arm = withApplication,
             .neverAsked = kServiceLogin});
    }

    // A file this user may not write is refused before the controller is asked, and keeps its bytes,
    // owner and mode: a read-only one, also for root, and one of another user in a folder this user
    // may write, which the rename would take from its owner.
    const auto formerFile = [](mode_t mode) {
        return [mode](const fs::path& folder) {
            std::ofstream(folder / "up.h86") << "former";
            ASSERT_EQ(::chmod((folder / "up.h86").c_str(), mode), 0);
        };
    };
    const auto formerKept = [](mode_t mode) -> Check {
        return [mode](const fs::path& folder, const std::string&) {
            return unless(fileText(folder / "up.h86") == "former", "up.h86 was replaced") +
                   ownedAs(folder / "up.h86", ::geteuid(), mode);
        };
    };
    // Root, whom no mode stops, runs the program as nobody for another user's file (root's own).
    const auto notWritable = [&add, withApplication, formerFile, formerKept](mode_t mode, bool asAnotherUser) {
        add({.kind = "file not writable",
             .arguments = onPort(kComPort, {"/F=up.h86", "/UPLOAD"}),
             .told = {"/up.h86 could not be written: Permission denied\n"},
             .arm = withApplication,
             .neverAsked = kServiceLogin,
             .prepare = formerFile(mode),
             .check = formerKept(mode),
             .asAnotherUser = asAnotherUser});
    };
    notWritable(0444, false);
    if (::geteuid() == 0)
        notWritable(0644, true);

    // A user's own file of the name TARGET.part stays; nothing else is left beside the target.
    const auto keptBeside = [](std::string target) {
        return [target](const fs::path& folder, const std::string&) {
            std::string faults = unless(fileText(folder / (target + ".part")) == "mine", target + ".part changed");
            for (const fs::directory_entry& entry : fs::directory_iterator(folder))
                faults += unless(!entry.path().filename().string().starts_with("." + target),
                                 entry.path().filename().string() + " left beside the target");
            return faults;
        };
    };
    const auto partFile = [](std::string target) {
        return [target](const fs::path& folder) { std::ofstream(folder / (target + ".part")) << "mine"; };
    };
    add({.kind = "file beside the target",
         .arguments = onPort(kComPort, {"/F=up.h86", "/UPLOAD"}),
         .arm = withApplication,
         .prepare = partFile("up.h86"),
         .exitCode = 0,
         .check = keptBeside("up.h86")});
    add({.kind = "file beside the target",
         .arguments = {"/F=app.h86", "/ADDCHECKSUMANYFILE"},
         .prepare = partFile("app.h86"),
         .exitCode = 0,
         .check = keptBeside("app.h86")});

    // Digits in lower case read as in upper case; a line still wrong is named by its number.
    add({.kind = "lower-case digits",
         .arguments = onPort(kComPort, {"/F=low.h86", "/DOWNLOAD", "/VERIFY"}),
         .prepare = [](const fs::path& folder) { std::ofstream(folder / "low.h86") << lowerCaseOfApp(folder); },
         .exitCode = 0});
    add({.kind = "lower-case digits",
         .arguments = onPort(kComPort, {"/F=low.h86", "/DOWNLOAD"}),
         .told = {"PlcLink: File invalid!\n  Line 3: its checksum is wrong.\n"},
         .neverAsked = kServiceDownload,
         .prepare = [](const fs::path& folder) {
             std::string text = lowerCaseOfApp(folder);
             std::size_t end = 0;
             for (int line = 0; line < 3; ++line)
                 end = text.find("\r\n", end + (line == 0 ? 0 : 2));
             text[end - 1] = text[end - 1] == '0' ? '1' : '0';
             std::ofstream(folder / "low.h86") << text;
         }});
    return rows;
}

// A CAN controller that answers the bulk object 5 s late, as one erasing or writing its program memory
// meanwhile may: the initiate, where it erases before it answers, or a segment. The download waits for
// it and succeeds, having told the wait before the stream.
std::vector<Row> slowBulkAnswerRows()
{
    constexpr std::uint32_t kLateMs = 5000;
    constexpr std::size_t kInitiateAnswer = 1;
    const auto lateAt = [](std::size_t message) {
        return [message](sim::controller::ControllerSim& c) {
            sim::controller::Faults faults;
            faults.slowBulkAnswerAt = static_cast<int>(message);
            faults.slowBulkAnswerMs = kLateMs;
            c.model().setFaults(faults);
        };
    };
    const auto variant = [](int number) {
        return [number](sim::controller::ControllerConfig& c) { c.variant = number; };
    };
    struct Case {
        int variant;
        std::size_t lateMessage;
        const char* told;
    };
    // Variant 2: the program stream's initiate and a segment past the erase's blocks; variant 3: the
    // boot project's initiate and first segment.
    const Case cases[] = {
        {2, kInitiateAnswer, kProgramMemoryTold},
        {2, kStreamMessagesPastTheErase, kProgramMemoryTold},
        {3, kInitiateAnswer, kBootProjectTold},
        {3, 2, kBootProjectTold},
    };
    std::vector<Row> rows;
    for (const Case& c : cases)
        rows.push_back({.kind = c.lateMessage == kInitiateAnswer ? "late initiate answer" : "late segment answer",
                        .arguments = onCanBus({"/F=app.h86", "/DOWNLOAD"}),
                        .told = {c.told},
                        .configure = variant(c.variant),
                        .arm = lateAt(c.lateMessage),
                        .boundMs = kBulkAnswerBoundMs,
                        .exitCode = 0,
                        .onCan = true});
    return rows;
}

// A transfer of some seconds on CAN: 16 KiB at the bus's 125 kbit/s, in the user program of the
// simulator's variant 2 (its base).
constexpr std::size_t kLongTransferBytes = 16384;
constexpr std::uint32_t kUserProgramBase = 0x40000;
constexpr std::uint8_t kServiceLogout = 2;

std::size_t requestsFor(const sim::controller::ControllerModel& model, std::uint8_t code)
{
    return static_cast<std::size_t>(std::ranges::count_if(
        model.requests(), [code](const auto& r) { return !r.bytes.empty() && r.bytes[0] == code; }));
}

// The PC gave a transfer to the object up with an SDO abort (on CAN, index 0 for a serial line, which
// has none), and logged out as its last request.
std::string abortedAndLoggedOut(const sim::controller::ControllerModel& model, std::uint16_t index)
{
    const std::vector<sim::controller::CanMessage> messages = model.canMessages();
    const bool aborted = std::ranges::any_of(messages, [index](const sim::controller::CanMessage& m) {
        return m.data.size() == 8 && m.data[0] == 0x80 && m.data[1] == (index & 0xFF) && m.data[2] == (index >> 8);
    });
    const auto requests = model.requests();
    const bool loggedOut =
        !requests.empty() && !requests.back().bytes.empty() && requests.back().bytes[0] == kServiceLogout;
    return unless(index == 0 || aborted, "no SDO abort of the transfer") + unless(loggedOut, "no logout at the end");
}

// The progress lines told, each "PlcLink: N of TOTAL bytes".
std::vector<std::pair<long, long>> progressLines(const std::string& errors)
{
    static const std::regex line("PlcLink: (\\d+) of (\\d+) bytes\n");
    std::vector<std::pair<long, long>> lines;
    for (auto it = std::sregex_iterator(errors.begin(), errors.end(), line); it != std::sregex_iterator(); ++it)
        lines.emplace_back(std::stol((*it)[1]), std::stol((*it)[2]));
    return lines;
}

// The controller's application of kLongTransferBytes, and a download file of as many bytes.
void loadLongApplication(sim::controller::ControllerSim& c)
{
    c.model().loadApplication(sim::controller::Bytes(kLongTransferBytes - test::kApplicationWordSize, 0x5A));
}
void writeLongFile(const std::filesystem::path& folder)
{
    std::ofstream(folder / "long.h86", std::ios::binary) << H86FileText(
        test::signedApplication(2, kLongTransferBytes), kUserProgramBase, 32, identityKey(plainController()));
}

// Long runs talk: a transfer of some seconds tells its bytes of the total every two seconds, and each
// action ends with a line of what it did, with its bytes and time (its own text, else "done"); a
// short one tells no progress.
std::vector<Row> talkingRunRows()
{
    namespace fs = std::filesystem;
    // At least two lines, the counts growing to the bytes the outcome's line names.
    const auto progressTold = [](const std::string& outcome) {
        return [outcome](const fs::path&, const std::string& errors) {
            const auto lines = progressLines(errors);
            if (lines.size() < 2)
                return std::to_string(lines.size()) + " progress lines\n";
            const bool growing =
                std::ranges::is_sorted(lines, {}, &std::pair<long, long>::first) && lines.front().first > 0;
            const std::string moved = "PlcLink: " + outcome + " (" + std::to_string(lines.back().first) + " bytes in ";
            return unless(growing && lines.back().second >= lines.back().first &&
                              lines.back().second <= long{kLongTransferBytes},
                          "progress out of order") +
                   unless(occurrences(errors, moved) == 1, "\"" + moved + "\" not told");
        };
    };
    std::vector<Row> rows;
    rows.push_back({.kind = "long upload",
                    .arguments = onCanBus({"/F=up.h86", "/UPLOAD"}),
                    .arm = loadLongApplication,
                    .boundMs = kLoginRetriesBoundMs,
                    .exitCode = 0,
                    .check = progressTold("Upload successful"),
                    .onCan = true});
    rows.push_back({.kind = "long download",
                    .arguments = onCanBus({"/F=long.h86", "/DOWNLOAD"}),
                    .boundMs = kLoginRetriesBoundMs,
                    .prepare = writeLongFile,
                    .exitCode = 0,
                    .check = progressTold("Download successful"),
                    .onCan = true});
    rows.push_back({.kind = "short download",
                    .arguments = onPort(kComPort, {"/F=app.h86", "/DOWNLOAD", "/VERIFY"}),
                    .told = {"PlcLink: Download successful (", " bytes in ", "PlcLink: Verify successful (in "},
                    .exitCode = 0,
                    .check = [](const fs::path&, const std::string& errors) {
                        return unless(progressLines(errors).empty(), "progress told");
                    }});
    // An action without a text of its own says that it was done.
    rows.push_back({.kind = "action without a text",
                    .arguments = onPort(kComPort, {"/RESET0"}),
                    .told = {"PlcLink: /RESET0 done (in "},
                    .exitCode = 0});
    return rows;
}

// A termination signal during a transfer ends it as a cancel does: the SDO abort on CAN, the logout,
// "interrupted", exit code 128 + the signal; the upload's old file is kept and no new one stays
// beside it, the controller keeps its program. A pause that /DELAY asks for ends at once.
std::vector<Row> signalRows()
{
    namespace fs = std::filesystem;
    const Prepare oldUpload = [](const fs::path& folder) { std::ofstream(folder / "up.h86") << "old"; };
    const Check oldFileKept = [](const fs::path& folder, const std::string&) {
        std::string faults = unless(fileText(folder / "up.h86") == "old", "up.h86 changed");
        for (const fs::directory_entry& e : fs::directory_iterator(folder))
            if (e.path().filename().string().starts_with(".up.h86"))
                faults += e.path().filename().string() + " stayed\n";
        return faults;
    };
    const auto applicationKept = [](const sim::controller::ControllerModel& model) {
        const auto program = model.readMemory(sim::controller::AreaCode::ApplicationProgram, kUserProgramBase, 64);
        return unless(program && program->at(1) == 0x5A && program->at(63) == 0x5A, "the program changed");
    };
    const auto uploadUnderWay = [](const sim::controller::ControllerModel& m) {
        return requestsFor(m, kServiceUploadProgram) >= 10;
    };
    // On CAN the transfer the signal met is given up with an SDO abort; the serial protocol has none,
    // so the rest of the answer left unread passes before the logout.
    const auto upload = [&](bool onCan, int signal, const char* name) {
        return Row{.kind = std::string(name) + " in upload",
                   .arguments = onCan ? onCanBus({"/F=up.h86", "/UPLOAD"}) : onPort(kComPort, {"/F=up.h86", "/UPLOAD"}),
                   .told = {std::string("PlcLink: interrupted by ") + name + "\n"},
                   .arm = loadLongApplication,
                   .prepare = oldUpload,
                   .exitCode = 128 + signal,
                   .check = oldFileKept,
                   .onCan = onCan,
                   .signal = signal,
                   .signalFrom = uploadUnderWay,
                   .checkController = [onCan](const sim::controller::ControllerModel& m) {
                       return abortedAndLoggedOut(m, onCan ? 0x1025 : 0);
                   }};
    };
    // Two seconds after the start the program waits in the pause, which would last past the row's bound.
    const auto inThePause = [start = std::make_shared<std::optional<std::chrono::steady_clock::time_point>>()](
                                const sim::controller::ControllerModel&) {
        const auto now = std::chrono::steady_clock::now();
        if (!*start)
            *start = now;
        return now - **start > std::chrono::seconds(2);
    };
    std::vector<Row> rows{
        upload(false, SIGTERM, "SIGTERM"),
        {.kind = "SIGTERM in /DELAY",
         .arguments = onPort(kComPort, {"/DELAY=30000", "/RUN"}),
         .told = {"PlcLink: the pause that /DELAY asks for may take up to 30 s\n", "PlcLink: interrupted by SIGTERM\n"},
         .neverAsked = std::uint8_t{3}, // the Start of /RUN
         .exitCode = 128 + SIGTERM,
         .signal = SIGTERM,
         .signalFrom = inThePause}};
    for (const auto& [signal, name] : {std::pair{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}}) {
        rows.push_back(upload(true, signal, name));
        rows.push_back({.kind = std::string(name) + " in download",
                        .arguments = onCanBus({"/F=long.h86", "/DOWNLOAD", "/RUN"}),
                        .told = {std::string("PlcLink: interrupted by ") + name + "\n"},
                        .arm = loadLongApplication,
                        .neverAsked = std::uint8_t{3}, // the Start of /RUN
                        .prepare = writeLongFile,
                        .exitCode = 128 + signal,
                        .onCan = true,
                        .signal = signal,
                        .signalFrom = silentInBulkTransferAfter(kStreamMessagesPastTheErase),
                        .checkController = [applicationKept](const sim::controller::ControllerModel& m) {
                            return abortedAndLoggedOut(m, 0x1F50) + applicationKept(m);
                        }});
    }
    return rows;
}

// Runs the rows and checks each outcome against what its row expects, a line a row with its time
// and exit code first.
void expectOutcomes(const std::vector<Row>& rows)
{
    const std::vector<Outcome> outcomes = runRows(rows);
    ASSERT_EQ(outcomes.size(), rows.size());
    std::printf("%-24s %7s %4s  %s\n", "failure", "seconds", "exit", "command line");
    for (const Outcome& o : outcomes) {
        const std::string line = o.row->arguments.join(' ').toStdString();
        std::printf("%-24s %7.2f %4d  %s\n", o.row->kind.c_str(), o.seconds, o.exitCode, line.c_str());
        SCOPED_TRACE(o.row->kind + ": " + line);
        EXPECT_TRUE(o.ended) << "still running after " << o.row->boundMs << " ms";
        EXPECT_EQ(o.exitCode, o.row->exitCode) << o.errors;
        // Each failure is told, and told once.
        for (const std::string& text : o.row->told)
            EXPECT_EQ(occurrences(o.errors, text), 1u) << "\"" << text << "\" in\n" << o.errors;
        EXPECT_EQ(o.configWritten, o.row->writesConfig)
            << "an action run writes no configuration, nor does a failed one";
        EXPECT_FALSE(o.neverAskedWasAsked) << "the controller was asked for service " << int(*o.row->neverAsked);
        EXPECT_EQ(o.fileFaults, "") << o.errors;
        EXPECT_EQ(o.controllerFaults, "") << o.errors;
        EXPECT_EQ(o.output, "") << "standard output holds nothing of a run";
    }
}

TEST(HeadlessFailuresTest, EveryFailureEndsTheRunSoonWithExitOneAndSaysWhy) { expectOutcomes(failureRows()); }

// A word ends where it ends and a value keeps its word's range, at the real program's every door:
// the arguments, each one word, and the lines of a command file.
TEST(HeadlessFailuresTest, AWordEndsWhereItEndsAndAValueKeepsItsRange) { expectOutcomes(wordEdgeRows()); }

// A run without a display tells a long transfer's progress and how each action ended.
TEST(HeadlessFailuresTest, ALongRunTellsItsProgressAndEachActionItsOutcome) { expectOutcomes(talkingRunRows()); }

// A termination signal ends the transfer as a cancel does, and the run with 128 + its number.
TEST(HeadlessFailuresTest, ASignalEndsTheTransferAndTheRunCleanly) { expectOutcomes(signalRows()); }

// A controller erasing or writing its program memory may answer the bulk object late, its initiate
// too: the download waits for it.
TEST(HeadlessFailuresTest, ACanDownloadWaitsForALateBulkAnswer) { expectOutcomes(slowBulkAnswerRows()); }

// A file is the one the user named: exactly that spelling in every folder part, relative names from
// the folder the program was started from, for reading and for writing; what is no regular file is
// refused before a byte is read or the controller is asked; a rewrite goes through a symbolic link and
// keeps the mode; a command run tells each file it replaced unasked.
TEST(HeadlessFailuresTest, AFileIsTheOneTheUserNamed) { expectOutcomes(fileRows()); }

// What the program reads from its own files keeps the command line's contract.
TEST(HeadlessFailuresTest, TheProgramsOwnFilesKeepTheCommandLinesContract) { expectOutcomes(settingsFileRows()); }

// Whatever stands in the password key's place, no run waits on it and no password is lost unsaid.
TEST(HeadlessFailuresTest, APasswordKeyThatIsNoKeyNeitherHangsNorLosesThePassword)
{
    expectOutcomes(passwordKeyRows());
}

// A name is the bytes and blanks given, and a command file or a control byte never lets a job run unlike its text.
TEST(HeadlessFailuresTest, ANameIsTakenAsGivenAndAControlByteIsNoSeparator) { expectOutcomes(asGivenRows()); }

// A word works on the file /F named, which is checked before the controller is asked, and a rewrite
// touches only its own file.
TEST(HeadlessFailuresTest, AWordWorksOnTheFileNamedAndOnNoOther) { expectOutcomes(namedFileRows()); }

} // namespace
