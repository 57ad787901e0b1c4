// Throughput of PlcLink's request layer against the controller simulator, waiting through the
// program's own window: large exchanges over the baud-paced pseudo-terminal (limit baud/10 bytes/s)
// and over the bit-paced virtual CAN bus (limit: 8 data bytes per 111-bit message), with and without
// SDO block transfers, and in variant 1. Prints payload bytes/s (request and response bytes
// together), the ratio to the link's limit, on CAN also to what the protocol allows (payload over
// the bus time of every message the exchanges put on the bus, handshakes included), and the
// turnaround of one exchange.
//
// protocol_bench [--seconds S] [--hub-port P] [--short]   (3 s a line, a free hub port; --short: 0.2 s a
// line and a 2 KB response in place of 16 KB, the form tools/bench runs)
#include "platform/can/CanBus.h"
#include "platform/comm/CommControl.h"
#include "plclink/bench/RequestBenchStart.h"
#include "plclink/bench/WindowBench.h"
#include "plclink/dialogs/frmCan.h"
#include "plclink/lifecycle/GlobalState.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/can/CanLink.h"
#include "plclink/link/protocol/Interface.h"
#include "plclink/link/protocol/ProtocolSwitch.h"
#include "plclink/link/protocol/Requests.h"
#include "plclink/testing/TestLink.h"
#include "sim/controller/ControllerSim.h"
#include "testsupport/BenchOptions.h"

#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

using namespace plclink;
using sim::controller::ControllerConfig;
using sim::controller::ControllerSim;
using Clock = std::chrono::steady_clock;

constexpr std::uint8_t kReadStatus = 0x10; // its answer is stretched to the size the bench asks
constexpr std::uint8_t kReadVariables = 5; // the simulator takes it whole and answers a status word
constexpr std::size_t kLargeResponse = 16384;
constexpr std::size_t kLargestRequest = 262;
constexpr std::uint32_t kCanBitrate = 1'000'000;

struct Exchange {
    std::string name;
    ByteArray request;
    std::size_t responseLength;
};

std::vector<Exchange> exchangesOf(std::size_t largeResponse)
{
    return {
        {std::to_string(largeResponse / 1024) + " KB response to a 1-byte request", {kReadStatus}, largeResponse},
        {"262-byte requests, 2-byte responses", ByteArray(kLargestRequest, 0xA5), 2},
        {"1-byte requests, 2-byte responses", {kReadVariables}, 2},
    };
}

struct Run {
    double seconds;
    std::vector<Exchange> exchanges;
};

ByteArray requestOf(const Exchange& e)
{
    ByteArray r = e.request;
    if (r.size() > 1)
        r[0] = kReadVariables;
    return r;
}

bool exchangeOnce(LinkContext& link, const ByteArray& request, const Exchange& e)
{
    ByteArray response;
    return SendServiceRequest(link, request) && ReceiveServiceResponse(link, response) &&
           response.size() == e.responseLength;
}

// Runs the exchange again and again for about the duration; false when one fails. Without a bus the
// link is serial, and a first run tells what its framing allows.
bool measure(const std::string& link, const Exchange& e, double limit, double seconds,
             platform::can::CanBus* bus = nullptr)
{
    const ByteArray request = requestOf(e);
    // One operation's link for the whole run, as the program would make it.
    LinkContext session = StartLink();
    const double ceiling = bus ? 0.0 : bench::SerialWireShare(request.size() + e.responseLength, [&] {
        return exchangeOnce(session, request, e);
    });
    bench::BusCount onBus(bus);
    onBus.start();
    std::size_t payload = 0;
    int count = 0;
    const auto start = Clock::now();
    double elapsed = 0;
    do {
        if (!exchangeOnce(session, request, e)) {
            std::printf("%-26s %-40s FAILED at exchange %d\n", link.c_str(), e.name.c_str(), count + 1);
            return false;
        }
        payload += request.size() + e.responseLength;
        ++count;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    } while (elapsed < seconds);
    const double rate = static_cast<double>(payload) / elapsed;
    std::printf("%-32s %-37s %5d x %6.0f B/s  limit %6.0f B/s  %5.1f%%  %.2f ms an exchange", link.c_str(),
                e.name.c_str(), count, rate, limit, 100.0 * rate / limit, 1000.0 * elapsed / count);
    if (ceiling > 0)
        std::printf("  (framing allows %.1f%%: %.1f%% of it)", 100.0 * ceiling, 100.0 * rate / limit / ceiling);
    if (bus) {
        const double allows = static_cast<double>(payload) / bench::CanBusSeconds(onBus.bits(), kCanBitrate);
        std::printf("  (the protocol allows %.0f B/s: %.1f%% of it)", allows, 100.0 * rate / allows);
    }
    std::printf("\n");
    return true;
}

void prepare(ControllerSim& sim, const Run& run)
{
    sim.model().setResponseLength(kReadStatus, run.exchanges.front().responseLength);
    sim.model().setResponseLength(kReadVariables, 2);
}

bool serialBench(SerialPorts& ports, std::uint32_t baud, const Run& run)
{
    ResetGlobalState();
    ControllerConfig config;
    config.variant = 2;
    config.baud = baud;
    ControllerSim sim(config);
    gProtocolVariant = pvC167;
    const std::string name = "RS232 " + std::to_string(baud) + " baud";
    if (!bench::StartOnLink(sim, ports, {false, baud, false}, config.nodeId, name.c_str()))
        return false;
    prepare(sim, run);
    bool ok = true;
    for (const Exchange& e : run.exchanges)
        ok = measure(name, e, baud / 10.0, run.seconds) && ok;
    CloseAllInterfaces(TestLink());
    platform::clearComPortPaths();
    return ok;
}

bool canBench(SerialPorts& ports, int variant, bool blocks, const Run& run, platform::can::CanBus& bus)
{
    ResetGlobalState();
    ControllerConfig config;
    config.variant = variant;
    config.canBitrate = kCanBitrate;
    ControllerSim sim(config);
    gProtocolVariant = static_cast<ProtocolVariant>(variant); // before the CAN ids, which follow it
    // A VCI board on the library path: no pause between messages.
    if (!bench::StartOnLink(sim, ports, {true, config.baud, blocks}, config.nodeId, "CAN 1 Mbit/s"))
        return false;
    prepare(sim, run);
    TestLink().canBlockActive = blocks;
    bool ok = true;
    const double limit = kCanBitrate / static_cast<double>(bench::kCanFrameBits) * 8;
    for (const Exchange& e : run.exchanges)
        // A variant-1 frame, header included, is at most kMaxVariant1CanSend bytes on CAN.
        if (variant != 1 || e.request.size() < kLargestRequest)
            ok = measure(std::string("CAN 1 Mbit/s, ") + (variant == 1 ? "variant 1"
                                                          : blocks     ? "block SDO"
                                                                       : "segmented SDO"),
                         e, limit, run.seconds, &bus) &&
                 ok;
    CloseAllInterfaces(TestLink());
    ResetGlobalState();
    return ok;
}

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The window's own event loop with the CAN interface open and nothing on the bus; false when the
// interface did not open.
bool idleBench(double seconds, std::int16_t board, const char* adapter)
{
    ResetGlobalState();
    gInterface = ifCan;
    gCanBoard = board;
    OpenInterface(TestLink());
    if (!gCanOpen) {
        std::printf("idle with the %s: the interface did not open\n", adapter);
        return false;
    }
    const double cpu0 = processCpuSeconds();
    const auto start = Clock::now();
    QTimer::singleShot(static_cast<int>(seconds * 1000), qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("idle with the window and the %s open: %.2f%% of one core over %.1f s\n", adapter,
                100.0 * (processCpuSeconds() - cpu0) / elapsed, elapsed);
    CloseAllInterfaces(TestLink());
    ResetGlobalState();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    bench::WindowBenchProcess process(argc, argv, {"--seconds", "--hub-port"});
    const testsupport::BenchOptions& options = process.options();
    const Run run{options.number("--seconds", options.isShort() ? 0.2 : 3.0),
                  exchangesOf(options.isShort() ? 2048 : kLargeResponse)};
    SerialPorts& ports = process.ports();
    platform::can::CanBus& hub = process.hub();
    std::printf("PlcLink request layer against the controller simulator, variant 2 unless told, %.1f s per line\n",
                run.seconds);
    bool ok = serialBench(ports, 57600, run);
    ok = serialBench(ports, 115200, run) && ok;
    if (process.hubOpen()) {
        ok = canBench(ports, 2, false, run, hub) && ok;
        ok = canBench(ports, 2, true, run, hub) && ok;
        ok = canBench(ports, 1, false, run, hub) && ok;
        // The PCAN adapter's arrivals the window watches itself; the VCI generation-2 object, held
        // by the CAN window, raises its receive event.
        ok = idleBench(run.seconds, 9, "PCAN adapter") && ok;
        app::CanSettingsWindow();
        ok = idleBench(run.seconds, kBoardCanBlue, "VCI generation-2 board") && ok;
    } else {
        std::printf("no virtual CAN hub\n");
        ok = false;
    }
    return ok ? 0 : 1;
}
