// The virtual bus between two processes: Qt's virtualcan plugin alone (no code of this project
// on either side) against this bus layer, side by side. Prints the round trip of one frame and
// the frames per second one way, and this layer's figures as a share of the plugin's; then how
// late a sender of Qt's plugin reaches the other clients of each hub (QtSenderLatency.h).
// The bench starts itself again as the far end, which answers pings and counts frames.
#include "platform/can/CanBus.h"
#include "platform/can/bench/QtSenderLatency.h"
#include "testsupport/ChildProgram.h"
#include "testsupport/EventWait.h"
#include "testsupport/HubProcess.h"
#include "testsupport/TestPorts.h"

#include <QCanBus>
#include <QCanBusDevice>
#include <QCanBusFrame>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLoggingCategory>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::can::CanFrame;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kData = 0x100;
constexpr std::uint32_t kPing = 0x200;
constexpr std::uint32_t kPong = 0x201;
constexpr std::uint32_t kCounted = 0x300; // data: the count, 4 bytes
constexpr std::uint32_t kQuit = 0x3FF;
// A far end whose bench has gone ends by itself after this long without a frame.
constexpr int kFarEndIdleMs = 10000;

// One end of the bus, whichever the implementation; receive waits for an arrival, never polls.
class End {
public:
    virtual ~End() = default;
    virtual bool send(const CanFrame& frame) = 0;
    virtual bool receive(CanFrame& frame, int timeoutMs) = 0;
};

class QtEnd final : public End {
public:
    bool open(const std::string& busName)
    {
        m_device = bench::connectedQtDevice(busName);
        return m_device != nullptr;
    }
    bool send(const CanFrame& f) override
    {
        return m_device->writeFrame(
            QCanBusFrame(f.id, QByteArray(reinterpret_cast<const char*>(f.data.data()), f.len)));
    }
    bool receive(CanFrame& f, int timeoutMs) override
    {
        const QDeadlineTimer deadline(timeoutMs);
        while (m_device->framesAvailable() == 0) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, static_cast<int>(deadline.remainingTime()));
        }
        const QCanBusFrame in = m_device->readFrame();
        f = CanFrame{};
        f.id = in.frameId();
        const QByteArray payload = in.payload();
        f.len = static_cast<std::uint8_t>(std::min<qsizetype>(payload.size(), 8));
        std::copy_n(payload.begin(), f.len, f.data.begin());
        return true;
    }

private:
    std::unique_ptr<QCanBusDevice> m_device;
};

class OurEnd final : public End {
public:
    bool open(const std::string& busName, bool hostsHub)
    {
        return m_bus.open(busName, testsupport::virtualBus(hostsHub));
    }
    bool send(const CanFrame& f) override { return m_bus.send(f); }
    bool receive(CanFrame& f, int timeoutMs) override
    {
        return m_bus.receive(f, std::chrono::milliseconds(timeoutMs)) == platform::can::CanBus::Receive::Frame;
    }

private:
    platform::can::CanBus m_bus;
};

std::unique_ptr<End> openEnd(bool qt, const std::string& busName, bool hostsHub)
{
    if (qt) {
        auto end = std::make_unique<QtEnd>(); // Qt's plugin hosts its hub by itself
        return end->open(busName) ? std::move(end) : nullptr;
    }
    auto end = std::make_unique<OurEnd>();
    return end->open(busName, hostsHub) ? std::move(end) : nullptr;
}

// The far end: answers pings, reports the count of data frames when asked by a ping with data.
int farEnd(bool qt, const std::string& busName)
{
    const auto end = openEnd(qt, busName, false);
    if (!end)
        return 1;
    std::puts("ready");
    std::fflush(stdout);
    std::uint32_t counted = 0;
    for (;;) {
        CanFrame f;
        if (!end->receive(f, kFarEndIdleMs))
            return 0;
        if (f.id == kData) {
            ++counted;
        } else if (f.id == kPing && f.len == 0) {
            end->send({kPong, false, false, 0, {}});
        } else if (f.id == kPing) {
            CanFrame count{kCounted, false, false, 4, {}};
            std::copy_n(reinterpret_cast<const std::uint8_t*>(&counted), 4, count.data.begin());
            end->send(count);
            counted = 0;
        } else if (f.id == kQuit) {
            return 0;
        }
    }
}

struct Figures {
    double roundTripUs = 0; // median
    double framesPerSecond = 0;
};

bool awaitFrame(End& end, std::uint32_t id, CanFrame& f)
{
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < until)
        if (end.receive(f, 1000) && f.id == id)
            return true;
    return false;
}

// None when a step failed, which it tells on standard error.
std::optional<Figures> measure(bool qt, int rounds, std::uint32_t frames)
{
    const char* const what = qt ? "Qt's plugin" : "this bus layer";
    const auto failed = [what](const char* step) {
        std::fprintf(stderr, "%s: %s\n", what, step);
        return std::nullopt;
    };
    const std::string busName = testsupport::busName(testsupport::freePort());
    const auto end = openEnd(qt, busName, true);
    if (!end)
        return failed("the bus does not open");
    testsupport::ChildProgram far;
    if (!far.start(QCoreApplication::applicationFilePath(),
                   {"--far-end", qt ? "qt" : "ours", "--bus", QString::fromStdString(busName)},
                   testsupport::childEnvironment()))
        return failed("the far end does not start");
    // This process's events run meanwhile: they read the child's output and, with Qt's plugin,
    // run the far end's hub. The far end gives up after kFarEndIdleMs without a frame, so the
    // pings must follow its ready at once.
    if (!far.waitForOutput("ready", kFarEndIdleMs))
        return failed("the far end does not open its bus");
    CanFrame f;
    // Until both ends hear each other.
    bool heard = false;
    for (int i = 0; i < 100 && !heard; ++i) {
        end->send({kPing, false, false, 0, {}});
        heard = end->receive(f, 50) && f.id == kPong;
    }
    if (!heard)
        return failed("the far end does not answer");
    while (end->receive(f, 50)) {
    }

    std::vector<double> trips;
    for (int i = 0; i < rounds; ++i) {
        const auto sent = Clock::now();
        end->send({kPing, false, false, 0, {}});
        if (!awaitFrame(*end, kPong, f))
            return failed("a ping got no answer");
        trips.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
    }
    std::nth_element(trips.begin(), trips.begin() + std::ssize(trips) / 2, trips.end());

    const auto start = Clock::now();
    for (std::uint32_t i = 0; i < frames; ++i)
        end->send({kData, false, false, 8, {1, 2, 3, 4, 5, 6, 7, 8}});
    end->send({kPing, false, false, 1, {1}});
    if (!awaitFrame(*end, kCounted, f))
        return failed("the far end does not tell its count");
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::uint32_t counted = 0;
    std::copy_n(f.data.begin(), 4, reinterpret_cast<std::uint8_t*>(&counted));
    end->send({kQuit, false, false, 0, {}});
    // With Qt's plugin the quit frame reaches the far end only through this process's events.
    if (!testsupport::waitFor([&far] { return !far.running(); }, 5000))
        return failed("the far end does not end when told");
    if (counted != frames)
        std::printf("  (the far end counted %u of %u frames)\n", counted, frames);
    return Figures{trips[trips.size() / 2], counted / seconds};
}

} // namespace

int main(int argc, char** argv)
{
    // The plugin converts every frame's time stamp to local time; without TZ the C library reads
    // /etc/localtime again each time, which is no cost of the plugin itself.
    ::setenv("TZ", ":/etc/localtime", 0);
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("qt.canbus*=false"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "The virtual CAN bus between two processes: Qt's plugin alone and this bus layer.");
    parser.addHelpOption();
    const QCommandLineOption roundsOption("rounds", "Round trips measured (default 2000).", "n", "2000");
    const QCommandLineOption framesOption("frames", "Frames sent one way (default 200000).", "n", "200000");
    const QCommandLineOption farEndOption("far-end", "(internal) run as the far end: qt or ours.", "kind");
    const QCommandLineOption busOption("bus", "(internal) the far end's bus.", "name");
    const QCommandLineOption latencyOption(
        "latency-frames", "Frames of a Qt sender at each rate whose latency is measured on each hub (default 1000).",
        "n", "1000");
    const QCommandLineOption latencyBusOption(
        "latency-bus", "Only the latency, on the hub of this bus that a running program hosts.", "name");
    const QCommandLineOption hostHubOption(QString(testsupport::kHostHubOption).mid(2),
                                           "(internal) only host the test programs' hub on the port.", "port");
    const QCommandLineOption shortOption(
        "short", "200 round trips, 20000 frames and 100 latency frames, the form tools/bench runs.");
    parser.addOptions({roundsOption, framesOption, shortOption, farEndOption, busOption, latencyOption,
                       latencyBusOption, hostHubOption});
    parser.process(app);
    if (parser.isSet(farEndOption))
        return farEnd(parser.value(farEndOption) == "qt", parser.value(busOption).toStdString());
    if (parser.isSet(hostHubOption))
        return testsupport::runHub(static_cast<quint16>(parser.value(hostHubOption).toUInt()));
    const bool brief = parser.isSet(shortOption);
    const int latencyFrames = brief ? 100 : std::max(1, parser.value(latencyOption).toInt());
    if (parser.isSet(latencyBusOption))
        return bench::printQtSenderLatencyOn(parser.value(latencyBusOption).toStdString(), latencyFrames) ? 0 : 1;

    const int rounds = brief ? 200 : std::max(1, parser.value(roundsOption).toInt());
    const auto frames = static_cast<std::uint32_t>(brief ? 20000 : std::max(1, parser.value(framesOption).toInt()));
    const auto qt = measure(true, rounds, frames);
    const auto ours = measure(false, rounds, frames);
    const auto line = [](const char* what, const std::optional<Figures>& f) {
        if (f)
            std::printf("%-28s round trip %8.1f us (median)   one way %9.0f frames/s\n", what, f->roundTripUs,
                        f->framesPerSecond);
        else
            std::printf("%-28s failed\n", what);
    };
    line("Qt's virtualcan plugin", qt);
    line("this bus layer", ours);
    if (qt && ours)
        std::printf("this bus layer against the plugin: round trip %.0f%% of its time, one way %.0f%% of its rate\n",
                    100.0 * ours->roundTripUs / qt->roundTripUs, 100.0 * ours->framesPerSecond / qt->framesPerSecond);
    std::fflush(stdout);
    const bool latencies = bench::printQtSenderLatency(latencyFrames, QCoreApplication::applicationFilePath(),
                                                       farEndOption.names().front(), busOption.names().front(),
                                                       hostHubOption.names().front());
    return qt && ours && latencies ? 0 : 1;
}
