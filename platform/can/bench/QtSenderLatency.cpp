/*
 * Measures how long frames written by a sender of Qt's plugin take to reach two other clients of
 * the same hub, one of this bus layer and one of Qt's plugin. Each frame carries its sending time
 * as its payload, and a receiver subtracts that from the clock on arrival; both ends run in this
 * process, so they share one clock. For each hub a child program is started, the clients join, and
 * frames are sent at each rate while samples gather in the receivers. The samples are then taken
 * out, summarized and printed, where possible beside those of the first hub. The Qt clients live
 * on the calling thread and move only while its events run.
 */
#include "platform/can/bench/QtSenderLatency.h"

#include "platform/can/CanBus.h"
#include "testsupport/ChildProgram.h"
#include "testsupport/TestPorts.h"

#include <QCanBus>
#include <QCanBusFrame>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

// No device, write or node identifier of the simulators: they only forward it.
constexpr quint32 kStamped = 0x0F0;
// Measuring and printing both go through this list, so a rate added here shows up in both. The
// timer's interval is 1000 / rate in whole milliseconds, here 10 and 1.
constexpr int kRates[] = {100, 1000};

std::int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// The 8 bytes are in the machine's own byte order, which is enough since the same process reads
// them back. QByteArray copies them, so the local number may go.
QByteArray stampNow()
{
    const std::int64_t ns = nowNs();
    return QByteArray(reinterpret_cast<const char*>(&ns), sizeof ns);
}

// stamp must point to at least 8 bytes; they are copied out because a payload need not be aligned
// for a 64 bit number.
double msSince(const unsigned char* stamp)
{
    std::int64_t ns = 0;
    std::memcpy(&ns, stamp, sizeof ns);
    return static_cast<double>(nowNs() - ns) / 1e6;
}

// Times are in milliseconds and the share runs from 0 to 1. Without samples everything stays 0, so
// count tells a missing result from a fast one.
struct Summary {
    std::size_t count = 0;
    double p50 = 0, p99 = 0, max = 0;
    double overTenMsShare = 0;
};

Summary summarize(std::vector<double> ms)
{
    Summary s;
    s.count = ms.size();
    if (ms.empty())
        return s;
    std::sort(ms.begin(), ms.end());
    // Takes the sample at position q * count of the sorted list, without interpolation: of 1000
    // samples p50 is at index 500 and p99 at index 990. The bound keeps the index inside the list.
    const auto at = [&](double q) {
        return ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * static_cast<double>(ms.size())))];
    };
    s.p50 = at(0.5);
    s.p99 = at(0.99);
    s.max = ms.back();
    s.overTenMsShare = static_cast<double>(std::count_if(ms.begin(), ms.end(), [](double v) { return v > 10.0; })) /
                       static_cast<double>(ms.size());
    return s;
}

// A client of this bus layer reading on a thread of its own, as the programs' bus readers do.
class LayerReceiver {
public:
    ~LayerReceiver()
    {
        // The thread uses the bus and the samples, so it has to end before the members go. It sees
        // the flag once its current receive returns, which waits up to 20 ms for a frame.
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    bool open(const std::string& busName)
    {
        // To be called once per object: the thread starts only on an open bus, and assigning over
        // a running thread would end the process.
        if (!m_bus.open(busName, testsupport::virtualBus(false)))
            return false;
        m_thread = std::thread([this] {
            platform::can::CanFrame f;
            while (!m_stop)
                if (m_bus.receive(f, std::chrono::milliseconds(20)) == platform::can::CanBus::Receive::Frame &&
                    f.id == kStamped && f.len == 8) {
                    // The clock is read before the lock is taken, so that waiting for take() does
                    // not count as delay of the bus.
                    const double ms = msSince(f.data.data());
                    std::lock_guard lock(m_mutex);
                    m_ms.push_back(ms);
                }
        });
        return true;
    }
    // Leaves an empty list behind, so each call returns just the samples since the one before.
    std::vector<double> take()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_ms, {});
    }

private:
    platform::can::CanBus m_bus;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<double> m_ms;
};

// A client of Qt's plugin, reading as its frames come on this thread's events.
class QtReceiver {
public:
    bool open(const std::string& busName)
    {
        m_device = connectedQtDevice(busName);
        if (!m_device)
            return false;
        // The handler holds this object's address, so the receiver must stay where it is once
        // opened. It runs on the thread that calls take(), which is why the samples need no lock
        // here.
        QObject::connect(m_device.get(), &QCanBusDevice::framesReceived, [this] {
            // One signal may stand for several frames, so the queue is read until it is empty.
            while (m_device->framesAvailable() > 0) {
                const QCanBusFrame frame = m_device->readFrame();
                const QByteArray payload = frame.payload();
                if (frame.frameId() == kStamped && payload.size() == 8)
                    m_ms.push_back(msSince(reinterpret_cast<const unsigned char*>(payload.constData())));
            }
        });
        return true;
    }
    std::vector<double> take() { return std::exchange(m_ms, {}); }

private:
    std::unique_ptr<QCanBusDevice> m_device;
    std::vector<double> m_ms;
};

// Keeps the Qt clients working while it waits; a plain sleep would hold up their reading and
// writing.
void runEventsFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Sends frames stamped frames at rate per second from sender, on this thread's timer.
void sendPaced(QCanBusDevice& sender, int rate, int frames)
{
    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(std::max(1, 1000 / rate));
    const auto start = Clock::now();
    int sent = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        // The number due follows from the time passed, not from the ticks, so a late tick catches
        // up. At 1000 per second, a tick at 5.3 ms makes 6 frames due; with 2 sent, 4 go out now.
        // The 1 added makes the first frame due at once.
        const int due = std::min(frames, static_cast<int>(seconds * rate) + 1);
        // Each frame is stamped as it is written, so a late timer does not add to the measured
        // delay.
        for (; sent < due; ++sent)
            sender.writeFrame(QCanBusFrame(kStamped, stampNow()));
        if (sent == frames)
            loop.quit();
    });
    tick.start();
    loop.exec();
}

// ready is the output to wait for before any client connects.
struct HubProgram {
    const char* name;
    QString program;
    QStringList args; // {bus} and {port} stand for the hub's
    QByteArray ready;
};

struct RateFigures {
    Summary layer;
    Summary qt;
};

// The figures on the hub of busName at each rate; none when a client did not join.
std::optional<std::map<int, RateFigures>> measureOn(const std::string& busName, int frames)
{
    LayerReceiver layer;
    QtReceiver qt;
    const auto sender = connectedQtDevice(busName);
    if (!sender || !layer.open(busName) || !qt.open(busName))
        return std::nullopt;
    // What the hub forwards to the sender (a simulator's devices) is read and let go.
    QObject::connect(sender.get(), &QCanBusDevice::framesReceived, [&sender] { sender->readAllFrames(); });
    // Until both clients hear the sender.
    const QDeadlineTimer joined(5000);
    // A frame forwarded before the hub has read a receiver's connect line passes it by, so stamped
    // frames are repeated until each receiver has had one. Otherwise the first rate could count
    // such frames as lost.
    bool layerHears = false;
    bool qtHears = false;
    while (!(layerHears && qtHears) && !joined.hasExpired()) {
        sender->writeFrame(QCanBusFrame(kStamped, stampNow()));
        runEventsFor(20);
        layerHears = layerHears || !layer.take().empty();
        qtHears = qtHears || !qt.take().empty();
    }
    if (!layerHears || !qtHears)
        return std::nullopt;

    std::map<int, RateFigures> figures;
    for (const int rate : kRates) {
        // Frames still under way from joining or from the rate before arrive during this pause and
        // are thrown away by the two calls after it, so they do not count for this rate.
        runEventsFor(100);
        layer.take();
        qt.take();
        sendPaced(*sender, rate, frames);
        runEventsFor(200); // the last frames' way
        figures[rate] = {summarize(layer.take()), summarize(qt.take())};
    }
    return figures;
}

// The figures of a hub that program hosts at each rate; none when it or a client did not start.
std::optional<std::map<int, RateFigures>> measureHub(const HubProgram& hub, int frames)
{
    const quint16 port = testsupport::freePort();
    const std::string busName = testsupport::busName(port);
    QStringList args;
    // Each argument is copied because replace changes the string in place, and the hub's list must
    // keep its placeholders.
    for (QString arg : hub.args)
        args << arg.replace("{bus}", QString::fromStdString(busName)).replace("{port}", QString::number(port));
    // Declared here so that it stays in scope until the measurement below has finished.
    testsupport::ChildProgram program;
    if (!program.start(hub.program, args, testsupport::childEnvironment()) || !program.waitForOutput(hub.ready, 10000))
        return std::nullopt;
    return measureOn(busName, frames);
}

void printSummary(const char* to, const Summary& s, const Summary* peer, int frames)
{
    std::printf("      to %-22s p50 %6.2f  p99 %6.2f  max %6.2f ms  over 10 ms %5.1f%%", to, s.p50, s.p99, s.max,
                100.0 * s.overTenMsShare);
    // A peer without samples has a p99 of 0, so no ratio is printed for it. With 6 ms against the
    // peer's 2 ms it reads 3.0 times.
    if (peer && peer->p99 > 0)
        std::printf("  p99 %5.1f times the peer's", s.p99 / peer->p99);
    // Shown for frames lost as well as for any beyond those sent; the percentiles cover just the
    // ones that came.
    if (s.count != static_cast<std::size_t>(frames))
        std::printf("  (%zu of %d frames came)", s.count, frames);
    std::printf("\n");
}

} // namespace

std::unique_ptr<QCanBusDevice> connectedQtDevice(const std::string& busName)
{
    std::unique_ptr<QCanBusDevice> device(
        QCanBus::instance()->createDevice(QStringLiteral("virtualcan"), QString::fromStdString(busName)));
    // createDevice gives null when the plugin cannot be loaded or refuses the name.
    if (!device || !device->connectDevice())
        return nullptr;
    // connectDevice may return while the connection is still being made, and the state moves on
    // only through events, so they are run here for up to 3 seconds. A device not connected by
    // then is destroyed and null returned.
    const QDeadlineTimer deadline(3000);
    while (device->state() != QCanBusDevice::ConnectedState && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    return device->state() == QCanBusDevice::ConnectedState ? std::move(device) : nullptr;
}

void printFigures(const char* hub, const std::map<int, RateFigures>& figures,
                  const std::optional<std::map<int, RateFigures>>& peer, int frames)
{
    for (const int rate : kRates) {
        // at() throws for a missing rate, which cannot happen with results of measureOn: it fills
        // in every rate or returns none.
        const RateFigures& f = figures.at(rate);
        std::printf("  %s, %d frames/s\n", hub, rate);
        printSummary("a client of this layer", f.layer, peer ? &peer->at(rate).layer : nullptr, frames);
        printSummary("a client of Qt's plugin", f.qt, peer ? &peer->at(rate).qt : nullptr, frames);
    }
    // Shows each hub's figures as soon as they are there, even when the output goes to a pipe or
    // file.
    std::fflush(stdout);
}

bool printQtSenderLatency(int frames, const QString& self, const QString& farEndOption, const QString& busOption,
                          const QString& hostHubOption)
{
    // The peer must stay first: its figures are the ones the later hubs are compared with.
    const std::vector<HubProgram> hubs = {
        {"Qt's own hub (the peer)", self, {"--" + farEndOption, "qt", "--" + busOption, "{bus}"}, "ready"},
        {"the test programs' hub", self, {"--" + hostHubOption, "{port}"}, "hub"},
        {"machinebus_sim", MACHINEBUS_SIM_BIN, {"--bus", "{bus}", "--quiet"}, "READY"},
        {"controller_sim --host-hub", CONTROLLER_SIM_BIN, {"--can", "{bus}", "--host-hub"}, "READY"},
    };
    std::printf("A sender of Qt's plugin, %d frames at each rate, to the other clients of each hub:\n", frames);
    std::optional<std::map<int, RateFigures>> peer;
    bool allMeasured = true;
    for (const HubProgram& hub : hubs) {
        const auto figures = measureHub(hub, frames);
        if (!figures) {
            std::printf("  %s: failed\n", hub.name);
            // The other hubs are still measured, but the result is false. If the peer is the one
            // that failed, they are printed without a comparison.
            allMeasured = false;
            continue;
        }
        if (&hub == &hubs.front()) {
            peer = figures;
            printFigures(hub.name, *figures, std::nullopt, frames);
        } else {
            printFigures(hub.name, *figures, peer, frames);
        }
    }
    return allMeasured;
}

// Starts no hub itself and has no peer to compare with; false means that nothing was measured.
bool printQtSenderLatencyOn(const std::string& busName, int frames)
{
    std::printf("A sender of Qt's plugin, %d frames at each rate, to the other clients of the hub of %s:\n", frames,
                busName.c_str());
    const auto figures = measureOn(busName, frames);
    if (!figures) {
        std::printf("  failed: no hub, or a client did not join\n");
        return false;
    }
    printFigures(busName.c_str(), *figures, std::nullopt, frames);
    return true;
}

} // namespace bench
