// Throughput of PlcLink's request layer against the controller simulator: large exchanges over the
// baud-paced pseudo-terminal (limit baud/10 bytes/s) and over the bit-paced virtual CAN bus (limit:
// 8 data bytes per 111-bit message), with and without SDO block transfers. Prints payload bytes/s
// (request and response bytes together) and the ratio to the link's limit.
#include "plclink/link/CanLink.h"
#include "plclink/link/GlobalState.h"
#include "plclink/link/Interface.h"
#include "plclink/link/MainWindowServices.h"
#include "plclink/link/ProtocolSwitch.h"
#include "plclink/link/Requests.h"
#include "plclink/link/Waits.h"
#include "platform/can/CanBus.h"
#include "platform/canadapter/AdapterBus.h"
#include "platform/comm/CommControl.h"
#include "sim/controller/ControllerSim.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTcpServer>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

using namespace plclink;
using sim::controller::ControllerConfig;
using sim::controller::ControllerSim;
using Clock = std::chrono::steady_clock;

constexpr std::uint8_t kReadStatus = 0x10;   // its answer is stretched to the size the bench asks
constexpr std::uint8_t kReadVariables = 5;   // the simulator takes it whole and answers a status word
constexpr std::size_t kLargeResponse = 16384;
constexpr std::size_t kLargestRequest = 262;
constexpr std::uint32_t kCanBitrate = 1'000'000;
constexpr double kCanFrameBits = 111;        // a standard frame of 8 data bytes, without stuffing

// The reply must have exactly responseLength bytes, or measure counts the exchange as failed.
struct Exchange {
    const char* name;
    ByteArray request;
    std::size_t responseLength;
};

// Each exchange loads one direction: the first sends 1 byte for 16384 back, the second sends 262
// for 2 back.
const Exchange kExchanges[] = {
    {"16 KB response to a 1-byte request", {kReadStatus}, kLargeResponse},
    {"262-byte requests, 2-byte responses", ByteArray(kLargestRequest, 0xA5), 2},
};

// Puts the service byte over the first filler byte of a long request; the one-byte request already
// is its service byte and stays as it is.
ByteArray requestOf(const Exchange& e)
{
    ByteArray r = e.request;
    if (r.size() > 1)
        r[0] = kReadVariables;
    return r;
}

// A main window without controls whose waits poll as fast as they can, as the link's loops do
// (the test windows pause between passes to spare the processor).
class BenchWindow final : public MainWindowServices {
public:
    // The window is registered for exactly its own lifetime, so the destructor leaves no pointer
    // to a dead window behind.
    BenchWindow() { SetMainWindow(this); }
    ~BenchWindow() override { SetMainWindow(nullptr); }

    const platform::Clock& clock() const override { return platform::systemClock(); }
    // The three timers have no source of their own: they are looked at only here, so a tick comes
    // when a wait loop calls in, and at most once per timer and pass.
    void processEvents() override
    {
        QCoreApplication::processEvents();
        const std::uint32_t now = platform::systemClock().nowMs();
        for (std::size_t i = 0; i < m_timers.size(); ++i) {
            Timer& t = m_timers[i];
            if (!t.running || !platform::elapsed(t.startMs, now, t.intervalMs))
                continue;
            // The new period starts at now, not at the old start plus the interval, so a late pass
            // gives one tick and no burst to catch up. It is set before the tick runs, so a
            // handler that stops or restarts its timer has the last word.
            t.startMs = now;
            i == 0 ? OnTimer1Tick() : i == 1 ? OnTimer2Tick() : OnTimer3Tick();
        }
    }
    void startTimer(MainTimer timer, std::uint32_t intervalMs) override
    {
        // Starting a timer that already runs begins its interval afresh.
        m_timers[index(timer)] = {true, intervalMs, platform::systemClock().nowMs()};
    }
    void stopTimer(MainTimer timer) override { m_timers[index(timer)].running = false; }
    bool timerRunning(MainTimer timer) const override { return m_timers[index(timer)].running; }

    void setStatusText(const std::string&) override {}
    void setCommandButtonsEnabled(bool) override {}
    void setCancelEnabled(bool) override {}
    void setCancelCaption(const std::string&) override {}
    float progressMaximum() const override { return 100; }
    void setProgressMaximum(float) override {}
    void setProgressValue(float) override {}
    void setProgressVisible(bool) override {}
    void setCounterText(const std::string&) override {}
    void setCounterVisible(bool) override {}
    void placeInStatusBar(StatusBarControl) override {}
    void setMenuChecked(const std::string&, bool) override {}
    bool menuChecked(const std::string&) const override { return false; }
    void setMenuVisible(const std::string&, bool) override {}
    void setToolTip(const std::string&, const std::string&) override {}
    // Answers 1 without waiting for anyone, so an unattended run cannot hang on a box, and its
    // text still reaches the output.
    int messageBox(const std::string& text, int, const std::string&) override
    {
        std::printf("message: %s\n", text.c_str());
        return 1;
    }
    void setBusyPointer(bool) override {}
    platform::CommControl& MSComm1() override { return m_comm1; }
    platform::CommControl& MSComm2() override { return m_comm2; }

private:
    struct Timer {
        bool running = false;
        std::uint32_t intervalMs = 0;
        std::uint32_t startMs = 0;
    };
    // Unchecked: the enumerator values have to be 0 to 2, in the order in which processEvents
    // picks the tick handlers.
    static std::size_t index(MainTimer timer) { return static_cast<std::size_t>(timer); }
    std::array<Timer, 3> m_timers{};
    platform::CommControl m_comm1;
    platform::CommControl m_comm2;
};

// The share of the wire that payload can have on a serial link: a request frame with its
// acknowledge and final acknowledge, the response frames with theirs and the closing one.
double serialFramingCeiling(const Exchange& e, std::size_t responseBlockSize)
{
    // Rounds up, as a part block costs a whole frame: with blocks of 256 bytes, 16384 bytes make
    // 64 frames and 16385 would make 65.
    const std::size_t blocks = (e.responseLength + responseBlockSize - 1) / responseBlockSize;
    const double payload = static_cast<double>(e.request.size() + e.responseLength);
    // For 262 bytes out and 2 back in one block this is 264 / (264 + 8 + 6 + 6 + 14 + 6) = 264 /
    // 304, about 86.8%.
    return payload / (payload + 8 + 6 + 6 + 14.0 * static_cast<double>(blocks) + 6);
}

// Runs the exchange again and again for about the duration; false when one fails.
bool measure(const std::string& link, const Exchange& e, double limit, double seconds, double ceiling = 0)
{
    const ByteArray request = requestOf(e);
    std::size_t payload = 0;
    int count = 0;
    const auto start = Clock::now();
    double elapsed = 0;
    // The clock is read only after a whole exchange, so at least one runs and the last may end
    // past the duration; dividing by the time really taken keeps the rate right.
    do {
        ByteArray response;
        // The order matters: a response is awaited only after its request went out, and its length
        // is compared only once it has arrived.
        if (!SendServiceRequest(request) || !ReceiveServiceResponse(response) || response.size() != e.responseLength) {
            std::printf("%-26s %-40s FAILED at exchange %d\n", link.c_str(), e.name, count + 1);
            return false;
        }
        payload += request.size() + response.size();
        ++count;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    } while (elapsed < seconds);
    // Ten exchanges of 264 bytes in 2 s give 1320 B/s, which is 22.9% of the 5760 B/s limit at
    // 57600 baud.
    const double rate = payload / elapsed;
    std::printf("%-26s %-37s %4d x %6.0f B/s  limit %6.0f B/s  %5.1f%%", link.c_str(), e.name, count, rate, limit,
                100.0 * rate / limit);
    // The CAN runs pass no ceiling, and the default of 0 leaves this part of the line out.
    if (ceiling > 0)
        std::printf("  (framing allows %.1f%%)", 100.0 * ceiling);
    std::printf("\n");
    return true;
}

// Ties the simulator's answers to the service bytes; the sizes must agree with responseLength in
// kExchanges, or measure rejects each reply.
void prepare(ControllerSim& sim)
{
    sim.model().setResponseLength(kReadStatus, kLargeResponse);
    sim.model().setResponseLength(kReadVariables, 2);
}

// Starts from a fresh global state, brings up the simulator and only then points the port at it,
// because the pseudo-terminal's path is known only after startSerial.
bool serialBench(BenchWindow& window, std::uint32_t baud, double seconds)
{
    ResetGlobalState();
    ControllerConfig config;
    config.variant = 2;
    config.baud = baud;
    ControllerSim sim(config);
    if (!sim.startSerial()) {
        std::printf("no pseudo-terminal\n");
        return false;
    }
    prepare(sim);
    constexpr int kPort = 3;
    // The number only has to be the one given to setCommPort below; the path behind it is the
    // simulator's end of the line.
    platform::setComPortPath(kPort, sim.slavePath());
    window.MSComm1().setCommPort(kPort);
    window.MSComm1().setSettings(std::to_string(baud) + ",n,8,1");
    gInterface = 0;
    gProtocolVariant = 2;
    bool ok = true;
    // A byte takes 10 bits on the line (start, 8 data, stop), so 115200 baud allow 11520 B/s.
    // measure stands to the left of ok, so a failed exchange does not keep the next from running.
    for (const Exchange& e : kExchanges)
        ok = measure("RS232 " + std::to_string(baud) + " baud", e, baud / 10.0, seconds,
                     serialFramingCeiling(e, sim.model().responseBlockSize())) &&
             ok;
    // The interfaces are closed while the simulator still lives; it goes only when the function
    // returns.
    CloseAllInterfaces();
    platform::clearComPortPaths();
    return ok;
}

bool canBench(bool blocks, double seconds)
{
    ResetGlobalState();
    ResetCanLink();
    ControllerConfig config;
    config.variant = 2;
    config.canBitrate = kCanBitrate;
    ControllerSim sim(config);
    if (!sim.startCan(platform::can::adapterInterface(), false, "virtualcan")) {
        std::printf("no virtual CAN bus\n");
        return false;
    }
    prepare(sim);
    gInterface = 2;
    gProtocolVariant = 2;
    gCanBoard = 0;  // a VCI board, library path: no pause between messages
    gVciVersion = 1;
    // The driver kind is derived from gCanBoard, so the board has to be set before this call.
    gCanDriver = GetCanDriverKind();
    gDownloadId = static_cast<std::int16_t>(config.nodeId);
    // The identifiers come from the node number, which must therefore already be that of the
    // simulated controller.
    ComputeCanIds(gDownloadId, gCanIdToPlc, gCanIdFromPlc);
    gCanBlockActive = blocks;
    bool ok = true;
    // 1,000,000 / 111 gives about 9009 messages a second, times 8 bytes about 72072 B/s.
    const double limit = kCanBitrate / kCanFrameBits * 8;
    for (const Exchange& e : kExchanges)
        ok = measure(std::string("CAN 1 Mbit/s, ") + (blocks ? "block SDO" : "segmented SDO"), e, limit, seconds) && ok;
    CloseAllInterfaces();
    ResetCanLink();
    return ok;
}

// Listening on port 0 lets the system choose a free port. The probe closes on return, which frees
// the number for the hub to listen on.
std::string freeBusName()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return "tcp://127.0.0.1:" + std::to_string(probe.serverPort()) + "/can0";
}

} // namespace

int main(int argc, char** argv)
{
    // The last argument 0 keeps a value already set in the environment.
    setenv("CANBUS_PLUGIN", "virtualcan", 0);
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("qt.canbus*=false"));
    // Text that is no number reads as 0, and each exchange then runs just once.
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;

    // The hub stays in scope until main ends, so both CAN runs find the bus they connect to.
    platform::can::CanBus hub;
    platform::can::BusOptions options;
    options.plugin = "virtualcan";
    options.mayHostHub = true;
    const std::string bus = freeBusName();
    const bool haveBus = hub.open(bus, options);
    platform::can::setAdapterInterface(bus);

    BenchWindow window;
    std::printf("PlcLink request layer against the controller simulator, variant 2, %.1f s per line\n", seconds);
    bool ok = serialBench(window, 57600, seconds);
    ok = serialBench(window, 115200, seconds) && ok;
    if (haveBus) {
        ok = canBench(false, seconds) && ok;
        ok = canBench(true, seconds) && ok;
    } else {
        std::printf("no virtual CAN hub\n");
        ok = false;
    }
    return ok ? 0 : 1;
}
